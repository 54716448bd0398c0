// The settings reader: file bytes in a temporary working directory against the
// resulting settings, language and ask flag; and the line splitter on its own.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/app.h"
#include "tests/support/files.h"

using namespace std::string_literals;

namespace {

// What stands at data/init.txt: nothing, the bytes given, or something that is no
// regular file (a FIFO without a writer would block a plain open; /dev/zero never ends).
enum FileKind { kNoFile, kFile, kDirectory, kFifo, kLinkToZeroDevice };

// Rows fill this by position: the six fields of g_config, then LoadConfig's return value, then
// g_english. A reordered field would shift the meaning of every row in kCases. For example, {800,
// 600, 16, true, 0, 0, 1, 1} differs from kDefaults only in ask.
struct Settings {
    int width, height, colorBits;
    bool fullscreen;
    int vsync, multisample;
    // The value g_english ends with: 1 for English, 0 after a line such as language=1.
    int ask, english;
};

// The same values the table test puts into the globals before each load, with ask 0. A row
// expecting these cannot by itself tell an ignored key from one reset to its default, so many rows
// first set another value: "width=640\nwidth\n" must come back to 800.
const Settings kDefaults = {800, 600, 16, true, 0, 0, 0, 1};

struct ConfigCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores, as GoogleTest demands.
    const char* name;
    FileKind kind;
    // Written to disk only for kFile. A std::string can carry NUL bytes, but a row that has them
    // needs the s suffix: a plain literal would be cut at its first NUL.
    std::string bytes;
    Settings expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ConfigCase. Without it a failing row would be printed as a raw dump of the object's bytes.
void PrintTo(const ConfigCase& c, std::ostream* os) { *os << c.name; }

// Makes file bytes readable in failure messages: a line feed becomes \n and byte 0xEF becomes
// \xEF. Backslashes are not doubled, so the result is for reading, not for turning back into
// bytes.
std::string Escaped(const std::string& bytes) {
    std::string out;
    // unsigned char matters: where char is signed, 0xEF would be negative and %02X would print
    // FFFFFFEF.
    for (unsigned char c : bytes) {
        char buffer[8];
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c < 32 || c >= 127) {
            // Four characters and the terminator, so 5 of the 8 bytes are used.
            std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
            out += buffer;
        } else
            out += static_cast<char>(c);
    }
    return out;
}

std::string LongComment() { return "//" + std::string(97, 'x'); }  // exactly 99 bytes

// Two mebibytes of comment lines: far beyond any real settings file.
std::string Filler() {
    // One line is 2 + 60 + 1 = 63 bytes. The loop below adds whole lines only, so it ends after
    // 33289 of them with 2097207 bytes, and text appended by a row begins on a line of its own.
    std::string line = "//" + std::string(60, '-') + "\n";
    std::string out;
    while (out.size() < 2 * 1024 * 1024) out += line;
    return out;
}

// Later lines act on what earlier ones set, so the order within a row's bytes matters. Some
// literals are split on purpose: an escape takes in the digits after it, so \xBF followed directly
// by the f of fullscreen, or \0 followed by 0 or 4, would be read as a different byte. "width=640"
// with 90 blanks makes exactly 99 bytes, which puts the line feed on a line by itself.
const ConfigCase kCases[] = {
    {"MissingFileAsksInEnglish", kNoFile, "", {800, 600, 16, true, 0, 0, 1, 1}},
    {"DirectoryCountsAsMissing", kDirectory, "", {800, 600, 16, true, 0, 0, 1, 1}},
    {"FifoCountsAsMissing", kFifo, "", {800, 600, 16, true, 0, 0, 1, 1}},
    {"LinkToADeviceCountsAsMissing", kLinkToZeroDevice, "", {800, 600, 16, true, 0, 0, 1, 1}},
    {"SettingsBeforeTheSizeLimitCount", kFile, "width=640\n" + Filler(), {640, 600, 16, true, 0, 0, 0, 1}},
    {"WhatFollowsTheSizeLimitIsTheEnd", kFile, Filler() + "width=640\nfullscreen=M\n", kDefaults},
    {"EmptyFileAsksNothing", kFile, "", kDefaults},
    {"ShippedFormAllKeys",
     kFile,
     "width = 1024\nheight = 768\ncolorbit = 32\nfullscreen = N\nsynchronization = Y\nmultisample = 4\nlanguage = 1\n",
     {1024, 768, 32, false, 1, 4, 0, 0}},
    {"BlanksRemovedEverywhereKeyCaseIgnored",
     kFile,
     "Width = 1 024\n\tHEIGHT\t=\t7 6 8\t\nSYNCHRONIZATION=Y\n",
     {1024, 768, 16, true, 1, 0, 0, 1}},
    {"SlashStartsCommentAnywhere",
     kFile,
     "width=640 // small window\n// height=480\nheight=4/80\n",
     {640, 4, 16, true, 0, 0, 0, 1}},
    // The slash in the key ends the line before '=' is seen: the key stands alone and reads 0.
    {"SlashInTheKeyEndsTheLine", kFile, "width=640\nwidth /x=1\n", kDefaults},
    {"HashIsNoComment", kFile, "#width=640\n# width=640\n", kDefaults},
    {"CrLfSameAsLf",
     kFile,
     "width=1024\r\nheight=768\r\nfullscreen=n\r\nlanguage=1\r\nsynchronization=y\r\n",
     {1024, 768, 16, false, 1, 0, 0, 0}},
    {"LfReference",
     kFile,
     "width=1024\nheight=768\nfullscreen=n\nlanguage=1\nsynchronization=y\n",
     {1024, 768, 16, false, 1, 0, 0, 0}},
    // A CR no LF follows is a line end wherever it stands: the digits after it are a line of their own.
    {"CarriageReturnBeforeDigitsEndsTheLine", kFile, "width=\r640\nheight=480\n", {800, 480, 16, true, 0, 0, 0, 1}},
    {"KeyAloneWithLfReadsZero", kFile, "width=640\nwidth\nlanguage=1\nlanguage\n", kDefaults},
    {"KeyAloneWithCrLfMatchesNothing",
     kFile,
     "width=640\r\nwidth\r\nlanguage=1\r\nlanguage\r\n",
     {640, 600, 16, true, 0, 0, 0, 0}},
    {"ZeroOrNoDigitsGiveDefaults", kFile, "width=0\nheight=abc\ncolorbit=\n", kDefaults},
    {"NegativeValuesStand",
     kFile,
     "width=-5\nheight=-0\ncolorbit=-16\nmultisample=-1\n",
     {-5, 600, -16, true, 0, -1, 0, 1}},
    {"SignAndTrailingText", kFile, "width=+640px\nheight=48x0\nmultisample=--2\n", {640, 48, 16, true, 0, 0, 0, 1}},
    {"OverflowSaturates",
     kFile,
     "width=99999999999999999999\nheight=-99999999999999999999\ncolorbit=2147483648\nmultisample=-2147483648\n",
     {INT_MAX, INT_MIN, INT_MAX, true, 0, INT_MIN, 0, 1}},
    {"ExactIntLimits", kFile, "width=2147483647\nheight=-2147483647\n", {INT_MAX, -INT_MAX, 16, true, 0, 0, 0, 1}},
    {"ColorbitsIsNoKey", kFile, "colorbits=32\ncolor bit=24\n", {800, 600, 24, true, 0, 0, 0, 1}},
    {"FullscreenYesWords", kFile, "fullscreen=n\nfullscreen=yes\n", kDefaults},
    {"FullscreenAno", kFile, "fullscreen=n\nfullscreen=Ano\n", kDefaults},
    {"FullscreenYLetter", kFile, "fullscreen=N\nfullscreen=y\n", kDefaults},
    {"FullscreenNo", kFile, "fullscreen=no\n", {800, 600, 16, false, 0, 0, 0, 1}},
    {"FullscreenMaybeAsks", kFile, "fullscreen=maybe\n", {800, 600, 16, true, 0, 0, 1, 1}},
    {"FullscreenOffChangesNothing",
     kFile,
     "fullscreen=n\nfullscreen=off\nfullscreen=\n",
     {800, 600, 16, false, 0, 0, 0, 1}},
    {"AskStaysSetAndKeepsFullscreen",
     kFile,
     "fullscreen=n\nfullscreen=M\nfullscreen=n\n",
     {800, 600, 16, false, 0, 0, 1, 1}},
    {"FullscreenFirstByteAfterBlanks", kFile, "fullscreen=n\nfullscreen = \t y\n", kDefaults},
    {"LanguageOneSlovak", kFile, "language=1\n", {800, 600, 16, true, 0, 0, 0, 0}},
    {"LanguageZeroBackToEnglish", kFile, "language=1\nlanguage=0\n", kDefaults},
    {"LanguageWordIsZero", kFile, "language=1\nlanguage=english\n", kDefaults},
    {"LanguageOtherNumbersChangeNothing", kFile, "language=2\nlanguage=-1\n", kDefaults},
    {"LanguageOtherNumbersKeepSlovak", kFile, "language=1\nlanguage=2\n", {800, 600, 16, true, 0, 0, 0, 0}},
    {"SynchronizationLetters", kFile, "synchronization=A\n", {800, 600, 16, true, 1, 0, 0, 1}},
    {"SynchronizationMaybeChangesNothing",
     kFile,
     "synchronization=y\nsynchronization=M\n",
     {800, 600, 16, true, 1, 0, 0, 1}},
    {"SynchronizationNo", kFile, "synchronization=yes\nsynchronization=n\n", kDefaults},
    {"LaterLinesOverride", kFile, "width=640\nwidth=1280\n", {1280, 600, 16, true, 0, 0, 0, 1}},
    {"LongLineSplitAt99", kFile, LongComment() + "height=480\nwidth=640\n", {640, 480, 16, true, 0, 0, 0, 1}},
    {"LineOf99BytesThenNewlineIsEmptyLine",
     kFile,
     "width=640" + std::string(90, ' ') + "\nheight=480\n",
     {640, 480, 16, true, 0, 0, 0, 1}},
    // Editors' ways: a UTF-8 byte-order mark before the first line, old Mac line ends (CR alone).
    {"ByteOrderMarkSkipped",
     kFile,
     "\xEF\xBB\xBF"
     "fullscreen = N\nheight=480\n",
     {800, 480, 16, false, 0, 0, 0, 1}},
    {"ByteOrderMarkBeforeCrLfLines",
     kFile,
     "\xEF\xBB\xBFwidth=640\r\nlanguage=1\r\n",
     {640, 600, 16, true, 0, 0, 0, 0}},
    {"ByteOrderMarkOnlyAtTheStart", kFile, "width=640\n\xEF\xBB\xBFheight=480\n", {640, 600, 16, true, 0, 0, 0, 1}},
    {"PartOfAByteOrderMarkSpoilsFirstKey", kFile, "\xEF\xBBwidth=640\nheight=480\n", {800, 480, 16, true, 0, 0, 0, 1}},
    {"ByteOrderMarkAlone", kFile, "\xEF\xBB\xBF", kDefaults},
    {"CrAloneEndsLines",
     kFile,
     "width=1024\rheight=768\rfullscreen=n\rlanguage=1\rsynchronization=y\r",
     {1024, 768, 16, false, 1, 0, 0, 0}},
    {"CrAloneLfAndCrLfMixed",
     kFile,
     "width=1024\rheight=768\ncolorbit=32\r\nmultisample=2",
     {1024, 768, 32, true, 0, 2, 0, 1}},
    // A key alone reads as with a line feed; the CR before a CR LF still stays in its line.
    {"KeyAloneWithCrReadsZero", kFile, "width=640\rwidth\rlanguage=1\rlanguage\r", kDefaults},
    {"CrThenCrLf", kFile, "width=640\r\r\nheight\r\r\n", {640, 600, 16, true, 0, 0, 0, 1}},
    {"CommentEndsAtCr", kFile, "// comment\rwidth=640 // small\rheight=480\r", {640, 480, 16, true, 0, 0, 0, 1}},
    {"NulEndsSplittingOfItsLine",
     kFile,
     "width=640\nwidth\0=1\nheight=48\0"s
     "0\ncolorbit=2\0"s
     "4\n"s,
     {800, 48, 2, true, 0, 0, 0, 1}},
    {"NulAtLineStart", kFile, "\0width=640\nheight=480\n"s, {800, 480, 16, true, 0, 0, 0, 1}},
    {"RepeatedEqualsDropped", kFile, "width==640\nheight=4=80\n", {640, 480, 16, true, 0, 0, 0, 1}},
    {"EqualsAloneGivesEmptyKey", kFile, "=640\n==\n", kDefaults},
    {"LastLineWithoutNewline", kFile, "height=480\nwidth=640", {640, 480, 16, true, 0, 0, 0, 1}},
    {"OtherBytesKeptInKey", kFile, "wid\xE9th=640\nwidth\x01=640\n", kDefaults},
    {"HighBytesNotLowercased", kFile, "\xC9WIDTH=640\n", kDefaults},
};

class ConfigTable : public ::testing::TestWithParam<ConfigCase> {};

// Each row runs in three steps: reset the globals, load the file from a fresh directory, then
// compare. The comparisons are EXPECTs, so one run reports every field that is off.
TEST_P(ConfigTable, ResultingSettings) {
    const ConfigCase& c = GetParam();
    // Both are globals that outlive a test. Without this reset a row that ends with vsync 1 or
    // Slovak would change the result of the next one run in the same process.
    g_config = AppConfig{800, 600, 16, true, 0, 0};
    g_english = 1;
    // Declared outside the block because it is compared after the directory object is gone. A
    // failed ASSERT returns from the test, so it is not read unset.
    int ask;
    {
        // The paths below are relative, so this object must exist before the first of them is used
        // and until LoadConfig returns.
        TempWorkDir dir("korvalen-app");
        // kNoFile matches none of these branches, so not even the data directory is made for it.
        if (c.kind == kFile) dir.WriteText("data/init.txt", c.bytes);
        if (c.kind == kDirectory) std::filesystem::create_directories("data/init.txt");
        // mkfifo and symlink do not create parent directories.
        if (c.kind == kFifo || c.kind == kLinkToZeroDevice) std::filesystem::create_directories("data");
        if (c.kind == kFifo) {
            // Must stop the test on failure: with no FIFO in place LoadConfig would find nothing,
            // which is just what the row expects, and the row would pass without testing a FIFO.
            ASSERT_EQ(0, mkfifo("data/init.txt", 0644));
        }
        if (c.kind == kLinkToZeroDevice) {
            // The target comes first, then the link's name. As with the FIFO, going on after a
            // failure would let the row pass for a missing file.
            ASSERT_EQ(0, symlink("/dev/zero", "data/init.txt"));
        }
        ask = LoadConfig();
    }
    const Settings& e = c.expected;
    // Goes into every message below. Files over 200 bytes are given by size, as the rows built
    // with Filler would put two mebibytes into the log for each mismatch.
    std::string file =
        c.kind == kNoFile ? "(no file)"
        : c.kind == kFile ? (c.bytes.size() > 200 ? "(" + std::to_string(c.bytes.size()) + " bytes)" : Escaped(c.bytes))
                          : "(no regular file)";
    EXPECT_EQ(g_config.width, e.width) << "width, expected " << e.width << ", got " << g_config.width
                                       << ", file: " << file;
    EXPECT_EQ(g_config.height, e.height) << "height, file: " << file;
    EXPECT_EQ(g_config.colorBits, e.colorBits) << "colorBits, file: " << file;
    EXPECT_EQ(g_config.fullscreen, e.fullscreen) << "fullscreen, file: " << file;
    EXPECT_EQ(g_config.vsync, e.vsync) << "vsync, file: " << file;
    EXPECT_EQ(g_config.multisample, e.multisample) << "multisample, file: " << file;
    EXPECT_EQ(ask, e.ask) << "ask flag, file: " << file;
    EXPECT_EQ(g_english, e.english) << "g_english, file: " << file;
}

// The lambda gives names such as Settings/ConfigTable.ResultingSettings/FullscreenAno, where
// GoogleTest would otherwise use the row's index; a single row can then be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Settings, ConfigTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ConfigCase>& info) { return std::string(info.param.name); });

TEST(ConfigReader, ShippedFileKeepsTheDefaultsAndAsks) {
    // The file the program ships, read as the program reads it.
    const Bytes shipped = ReadWholeFile(KORVALEN_DATA_DIR "/init.txt");
    ASSERT_FALSE(shipped.empty()) << "expected the shipped data/init.txt";
    // Every start value differs from the one expected below, so a match shows that the load set
    // it. Fullscreen is the exception: it starts false and must stay false.
    g_config = AppConfig{1, 1, 1, false, 1, 1};
    g_english = 0;
    int ask;
    {
        TempWorkDir dir("korvalen-app");
        dir.Write("data/init.txt", shipped);
        ask = LoadConfig();
    }
    EXPECT_EQ(ask, 1) << "expected the shipped file to ask at start-up";
    EXPECT_EQ(g_config.width, 800);
    EXPECT_EQ(g_config.height, 600);
    EXPECT_EQ(g_config.colorBits, 32);
    EXPECT_FALSE(g_config.fullscreen) << "fullscreen = M keeps the value it found";
    EXPECT_EQ(g_config.vsync, 0);
    EXPECT_EQ(g_config.multisample, 0);
    EXPECT_EQ(g_english, 1);
}

// ReadConfigLine on an in-memory stream.
struct Stream {
    // fmemopen reads straight from data's buffer, so data must not be resized or moved while file
    // is open. The result may be null, which the tests check before reading.
    explicit Stream(const std::string& bytes) : data(bytes) { file = fmemopen(&data[0], data.size(), "rb"); }
    // Closes the stream even when an ASSERT leaves a test early. The destructor's body runs before
    // data is destroyed, so the buffer still exists at that point.
    ~Stream() {
        if (file) std::fclose(file);
    }
    std::string data;
    FILE* file;
};

// The calls share one stream, and each continues where the last one stopped, so their order is
// part of the test. The third input line is longer than the limit and takes two calls.
TEST(ConfigReader, LinesSplitAndEndOfFileLeavesKeyAndValue) {
    Stream s("Width = 1 024 // comment\n= =x\r\n"s + std::string(120, 'k') + "\n");
    ASSERT_NE(s.file, nullptr);
    char line[100], key[100], value[100];

    ASSERT_EQ(ReadConfigLine(line, s.file, key, value, 100), 1);
    EXPECT_STREQ(line, "Width = 1 024 // comment\n") << "the line feed stays in the line";
    // The capital stays: the splitter does not lowercase the key. Yet the table expects "Width" to
    // set the width, so case is ignored only when LoadConfig matches the key.
    EXPECT_STREQ(key, "Width");
    EXPECT_STREQ(value, "1024");

    ASSERT_EQ(ReadConfigLine(line, s.file, key, value, 100), 1);
    EXPECT_STREQ(key, "");
    // From "= =x\r\n" the first '=' ends an empty key, then the blank and the second '=' are
    // dropped, and so is the line feed.
    EXPECT_STREQ(value, "x\r") << "the carriage return ends up in the value";

    ASSERT_EQ(ReadConfigLine(line, s.file, key, value, 100), 1);
    EXPECT_EQ(std::strlen(line), 99u) << "a line holds at most limit - 1 bytes";
    // No '=' was met, so all 99 bytes go to the key, and with the terminator they fill key[100]
    // exactly. The key buffer must therefore be as large as the line's.
    EXPECT_EQ(std::string(key), std::string(99, 'k'));
    ASSERT_EQ(ReadConfigLine(line, s.file, key, value, 100), 1);
    // 120 - 99 = 21 bytes were left in the stream; their line feed is not part of the key.
    EXPECT_EQ(std::string(key), std::string(21, 'k')) << "the rest of a long line is the next line";

    // Markers that show whether the call at end of file writes to these buffers. It does not, so a
    // caller must go by the return value and not by what key holds.
    std::strcpy(key, "kept");
    std::strcpy(value, "too");
    EXPECT_EQ(ReadConfigLine(line, s.file, key, value, 100), 0);
    EXPECT_STREQ(line, "") << "expected an empty line at end of file";
    EXPECT_STREQ(key, "kept");
    EXPECT_STREQ(value, "too");
}

TEST(ConfigReader, CarriageReturnAloneEndsALineAsALineFeed) {
    // The last CR fills the line exactly: its LF, read next, is a line of its own.
    Stream s("a=1\rb=2\r\nc\r"s + std::string(98, 'k') + "\r\n");
    ASSERT_NE(s.file, nullptr);
    char line[100], key[100], value[100];
    // A lone CR is handed over as a line feed, while CR LF keeps both bytes and so leaves a CR in
    // the value. Telling them apart depends on the byte after the CR, and that byte must not be
    // lost: the b of "b=2" has to start the next line.
    const struct {
        const char *line, *key, *value;
    } lines[] = {
        {"a=1\n", "a", "1"},
        {"b=2\r\n", "b", "2\r"},
        {"c\n", "c", ""},
    };
    for (const auto& want : lines) {
        ASSERT_EQ(ReadConfigLine(line, s.file, key, value, 100), 1);
        EXPECT_STREQ(line, want.line);
        EXPECT_STREQ(key, want.key);
        EXPECT_STREQ(value, want.value);
    }
    ASSERT_EQ(ReadConfigLine(line, s.file, key, value, 100), 1);
    // 98 letters and the CR make 99 bytes, so the LF no longer fits. The CR is still recognised as
    // half of a CR LF and is not turned into a line feed.
    EXPECT_EQ(std::string(line), std::string(98, 'k') + "\r") << "a CR LF split by the limit keeps its CR";
    ASSERT_EQ(ReadConfigLine(line, s.file, key, value, 100), 1);
    EXPECT_STREQ(line, "\n");
    EXPECT_EQ(ReadConfigLine(line, s.file, key, value, 100), 0);
}

TEST(ConfigReader, TinyLimitsReadNothing) {
    // A limit of 1 leaves room for no character; reading must end, not loop forever.
    for (int limit : {0, 1}) {
        Stream s("width=640\n");
        ASSERT_NE(s.file, nullptr);
        char line[4] = "abc", key[4] = "k", value[4] = "v";
        EXPECT_EQ(ReadConfigLine(line, s.file, key, value, limit), 0) << "limit " << limit;
        // Only limit 1 has room for a terminator, so only there is an empty line expected; for
        // limit 0 nothing is asked of the line's contents.
        if (limit == 1) {
            EXPECT_STREQ(line, "");
        }
        EXPECT_STREQ(key, "k");
    }
    Stream s("ab\n");
    char line[4], key[4], value[4];
    // Limit 2 means one byte and the terminator: "ab\n" gives "a", and the b stays in the stream
    // for a later call.
    ASSERT_EQ(ReadConfigLine(line, s.file, key, value, 2), 1);
    EXPECT_STREQ(key, "a") << "limit 2 reads one byte a line";
}

TEST(ConfigReader, ReadErrorEndsReadingLikeEndOfFile) {
    // A stream opened for writing only fails every read.
    FILE* writeOnly = std::fopen("/dev/null", "wb");
    ASSERT_NE(writeOnly, nullptr);
    // Known contents, so that the checks below can tell a cleared line from an untouched key.
    char line[100] = "x", key[100] = "k", value[100] = "v";
    EXPECT_EQ(ReadConfigLine(line, writeOnly, key, value, 100), 0);
    EXPECT_STREQ(line, "");
    EXPECT_STREQ(key, "k");
    // No Stream owns this file. The checks above are EXPECTs, which do not return, so the close is
    // reached even when they fail.
    std::fclose(writeOnly);
}

}  // namespace
