// The help screens against the recording device: what each Print drew (cell,
// glyph set and bytes, read back from the world transforms and the glyphs
// drawn) and where the two recolourings fall, in both languages.
#include <cstdio>
#include <cstring>

#include "overlay/overlay_text.h"
#include "tests/contract/overlay_fixture.h"

namespace {

// One step of the help as the device saw it: a string or a recolouring.
struct Step {
    // A recolouring has no position or text, so its other members stay at the values in kRecolour.
    // The comparison covers every member, and a stray value there would make two recolourings
    // differ.
    bool recolour;
    int column, row, glyphSet;
    std::string text;
    bool operator==(const Step& o) const {
        return recolour == o.recolour && column == o.column && row == o.row && glyphSet == o.glyphSet && text == o.text;
    }
};

// GoogleTest prints steps through this operator, so a mismatch reads as the call that was made.
std::ostream& operator<<(std::ostream& out, const Step& s) {
    if (s.recolour) return out << "SetColor";
    return out << "Print(" << s.column << ", " << s.row << ", \"" << s.text << "\", " << s.glyphSet << ")";
}

Step Text(int column, int row, int glyphSet, const std::string& text) { return {false, column, row, glyphSet, text}; }
const Step kRecolour = {true, 0, 0, 0, ""};

const char kEnglishCredit[] = "Programmer: Rastel Vondrik - ";
const char kSlovakCredit[] = "Naprogramoval: Rastel Vondrik - ";

// The help tables, with the credit lines' common web address as the caller gives it.
std::vector<Step> ExpectedHelp(bool english, const std::string& address) {
    // Both tables hold 18 steps, 16 strings and two recolourings, in drawing order. Row 15 stays
    // empty, and the strings are compared as spelled here.
    if (english)
        return {Text(21, 3, 0, "Program: Korvalen"),
                kRecolour,
                Text(8, 4, 0, kEnglishCredit + address),
                kRecolour,
                Text(15, 5, 1, "Controls:"),
                Text(20, 6, 1, "L - switch on lighting"),
                Text(20, 7, 1, "T - switch off texturing"),
                Text(20, 8, 1, "F - switch off fog"),
                Text(20, 9, 1, "F12 - take screenshot"),
                Text(20, 10, 1, "H - help"),
                Text(20, 11, 1, "mouse, button on mouse - moving"),
                Text(20, 12, 1, "arrow, Page Up,Page Down - moving"),
                Text(20, 13, 1, "shift - slow moving"),
                Text(20, 14, 1, "R - reset camera"),
                Text(15, 16, 0, "Equation for fog:"),
                Text(20, 17, 1, "1 - exponencial"),
                Text(20, 18, 1, "2 - exponencial to power of 2"),
                Text(20, 19, 1, "3 - linear")};
    return {Text(21, 3, 0, "Program: Korvalen"),
            kRecolour,
            Text(8, 4, 0, kSlovakCredit + address),
            kRecolour,
            Text(15, 5, 1, "Pouzivane klavesy:"),
            Text(20, 6, 1, "L - zapne osvetlenie"),
            Text(20, 7, 1, "T - vypne texturovanie"),
            Text(20, 8, 1, "F - vypne hmlu"),
            Text(20, 9, 1, "F12 - ulozi obrazovku do subora"),
            Text(20, 10, 1, "H - help"),
            Text(20, 11, 1, "mys, tlacitka na mysi - pohyb"),
            Text(20, 12, 1, "sipky, Page Up,Page Down - pohyb"),
            Text(20, 13, 1, "shift - pomaly alebo rychli pohyb"),
            Text(20, 14, 1, "R - reset kamery"),
            Text(15, 16, 0, "Zavislost intenzity hmly od vzdialenosti sa meni:"),
            Text(20, 17, 1, "1 - exponencialna"),
            Text(20, 18, 1, "2 - exponencialna na druhu"),
            Text(20, 19, 1, "3 - linearna")};
}

class HelpTest : public OverlayDeviceTest {
protected:
    // Runs DrawHelp on a fresh log and reads the steps back from it.
    std::vector<Step> Drawn(BitmapFont* font, int english) {
        device->log.clear();
        device->worldHistory.clear();
        DrawHelp(font, english);
        std::vector<Step> steps;
        // Counts the world matrices used so far. The device records one for each world transform
        // in the log, so the two are walked in step.
        size_t world = 0;
        for (const std::string& line : device->log) {
            // Recolouring is the only step that locks the buffer with discard, so the lock line
            // stands for it.
            if (line.rfind("Lock vb1 0 24576 D3DLOCK_DISCARD", 0) == 0) {
                steps.push_back(kRecolour);
            } else if (line.rfind("SetStreamSource", 0) == 0) {
                // Print selects the stream once per string, even for an empty one, so this line
                // opens a new step. The glyph set of -1 means not known yet, and the first
                // character drawn fills it in.
                steps.push_back(Text(0, 0, -1, ""));
            } else if (line.rfind("SetTransform D3DTS_WORLD", 0) == 0) {
                EXPECT_FALSE(steps.empty() || steps.back().recolour) << "a character outside Print";
                const D3DMATRIX& w = device->worldHistory.at(world++);
                Step& s = steps.back();
                // Turns the placement formula round and takes off the characters already read, so
                // each character yields the column where its string starts. The second one of a
                // string at column 21 has x = 242, and 242 / 11 - 1 = 21. For y = 536 the row is
                // (584 - 536) / 16 = 3.
                const int column = int(w._41) / 11 - int(s.text.size());
                const int row = (584 - int(w._42)) / 16;
                if (s.text.empty()) {
                    s.column = column;
                    s.row = row;
                }
                EXPECT_EQ(s.column, column) << "next character one cell on, after \"" << s.text << "\"";
                EXPECT_EQ(s.row, row) << "same row, after \"" << s.text << "\"";
                // The divisions above drop remainders, so the exact position is compared as well.
                // An x of 243 would still give column 22.
                EXPECT_EQ(float(11 * (s.column + int(s.text.size()))), w._41);
                EXPECT_EQ(float(584 - 16 * s.row), w._42);
            } else if (line.rfind("DrawPrimitive D3DPT_TRIANGLESTRIP ", 0) == 0) {
                unsigned start = 0, count = 0;
                EXPECT_EQ(2, std::sscanf(line.c_str(), "DrawPrimitive D3DPT_TRIANGLESTRIP %u %u", &start, &count))
                    << line;
                EXPECT_EQ(2u, count);
                Step& s = steps.back();
                // Four vertices per glyph and 128 glyphs per set: start vertex 192 is glyph 48 of
                // set 0, and 48 + 32 = 80 is the letter P.
                const int glyph = int(start / 4);
                const int glyphSet = glyph / 128;
                if (s.glyphSet == -1) s.glyphSet = glyphSet;
                EXPECT_EQ(s.glyphSet, glyphSet) << "one glyph set per string";
                // The character is added only after its draw, so the text length used for the
                // column above counts finished characters. A byte without a cell was drawn as a
                // question mark and reads back as one.
                s.text += char(glyph % 128 + 32);
            }
        }
        return steps;
    }
};

TEST_F(HelpTest, BothLanguagesDrawTheirTablesWithTheRecolouringsBetweenTheFirstLines) {
    BitmapFont* font = new BitmapFont(atlas.c_str());
    ASSERT_EQ(0, font->failed);
    std::string addresses[2];
    for (int english = 0; english <= 1; ++english) {
        const std::vector<Step> drawn = Drawn(font, english);
        // Fatal, because the credit line is taken by index below: title, recolouring, credit.
        ASSERT_EQ(18u, drawn.size()) << (english ? "English" : "Slovak");
        // The address is ours to choose: printable ASCII after the quoted start.
        const char* start = english ? kEnglishCredit : kSlovakCredit;
        const std::string& credit = drawn[2].text;
        // The prefix must match before its length is used to cut the address out.
        ASSERT_EQ(0u, credit.find(start)) << credit;
        std::string& address = addresses[english];
        address = credit.substr(std::strlen(start));
        EXPECT_FALSE(address.empty());
        for (char c : address) EXPECT_TRUE(c >= 32 && c <= 126) << "byte " << int(c) << " in " << address;
        // The expected credit line is built from the address just read, so this comparison cannot
        // judge the address. The checks above and the one after the loop do that.
        const std::vector<Step> expected = ExpectedHelp(english != 0, address);
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(expected[i], drawn[i]) << (english ? "English" : "Slovak") << " step " << i;
        // Counts transforms of every kind. Begin and End each set the projection, so calling
        // either inside DrawHelp would upset the balance: text mode is left to the caller.
        EXPECT_EQ(device->Calls("SetTransform").size(), device->Calls("DrawPrimitive").size())
            << "one transform per character";
    }
    EXPECT_EQ(addresses[0], addresses[1]) << "the same address in both languages";
    delete font;
}

TEST_F(HelpTest, CreditLineIsLightBlueAndEverythingAfterItWhite) {
    BitmapFont* font = new BitmapFont(atlas.c_str());
    ASSERT_EQ(0, font->failed);
    const GlyphVertex* v = nullptr;
    // Fail the second recolouring: the buffer keeps the colour of the first.
    device->failVertexBufferLockAt = device->vertexBufferLockCalls + 2;
    DrawHelp(font, 1);
    v = Vertices();
    // 0.9 * 255 cuts to 229, which is E5, in red and green, with blue and alpha full. One vertex
    // is enough, since SetColor gives all of them the same colour.
    EXPECT_EQ(0xFFE5E5FFu, v[0].diffuse) << "expected the credit line's light blue";
    // From another colour, a whole help screen ends white.
    ASSERT_EQ(1, font->SetColor(0.2f, 0.4f, 0.6f, 1.0f));
    DrawHelp(font, 0);
    v = Vertices();
    EXPECT_EQ(0xFFFFFFFFu, v[0].diffuse);
    // The last of the 1024 vertices, so that a recolouring which stopped early would be noticed.
    EXPECT_EQ(0xFFFFFFFFu, v[1023].diffuse);
    delete font;
}

}  // namespace
