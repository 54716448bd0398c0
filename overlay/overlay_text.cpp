// The texts over the scene: the frame rate in four significant digits and the
// two help screens. The rate is formatted by hand, not by printf, so neither
// the locale nor the C library's rounding can change what is shown.
#include "overlay/overlay_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "overlay/bitmap_font.h"

// The web address that ends both credit lines.
#define AUTHOR_ADDRESS "korvalen.example"

namespace {

struct HelpLine {
    int column;
    int row;
    int glyphSet;
    const char* text;
};

// Row 15 stays empty. The credit line (index 1) is drawn light blue.
const HelpLine kEnglishHelp[16] = {
    {21, 3, 0, "Program: Korvalen"},
    {8, 4, 0, "Programmer: Rastel Vondrik - " AUTHOR_ADDRESS},
    {15, 5, 1, "Controls:"},
    {20, 6, 1, "L - switch on lighting"},
    {20, 7, 1, "T - switch off texturing"},
    {20, 8, 1, "F - switch off fog"},
    {20, 9, 1, "F12 - take screenshot"},
    {20, 10, 1, "H - help"},
    {20, 11, 1, "mouse, button on mouse - moving"},
    {20, 12, 1, "arrow, Page Up,Page Down - moving"},
    {20, 13, 1, "shift - slow moving"},
    {20, 14, 1, "R - reset camera"},
    {15, 16, 0, "Equation for fog:"},
    {20, 17, 1, "1 - exponencial"},
    {20, 18, 1, "2 - exponencial to power of 2"},
    {20, 19, 1, "3 - linear"},
};

const HelpLine kSlovakHelp[16] = {
    {21, 3, 0, "Program: Korvalen"},
    {8, 4, 0, "Naprogramoval: Rastel Vondrik - " AUTHOR_ADDRESS},
    {15, 5, 1, "Pouzivane klavesy:"},
    {20, 6, 1, "L - zapne osvetlenie"},
    {20, 7, 1, "T - vypne texturovanie"},
    {20, 8, 1, "F - vypne hmlu"},
    {20, 9, 1, "F12 - ulozi obrazovku do subora"},
    {20, 10, 1, "H - help"},
    {20, 11, 1, "mys, tlacitka na mysi - pohyb"},
    {20, 12, 1, "sipky, Page Up,Page Down - pohyb"},
    {20, 13, 1, "shift - pomaly alebo rychli pohyb"},
    {20, 14, 1, "R - reset kamery"},
    {15, 16, 0, "Zavislost intenzity hmly od vzdialenosti sa meni:"},
    {20, 17, 1, "1 - exponencialna"},
    {20, 18, 1, "2 - exponencialna na druhu"},
    {20, 19, 1, "3 - linearna"},
};

// Appends text at *at, moving *at past it.
void Append(char** at, const char* text) {
    const size_t n = std::strlen(text);
    std::memcpy(*at, text, n);
    *at += n;
}

}  // namespace

void FormatRate(float rate, char* out) {
    const double value = rate;
    char* at = out;
    if (std::isnan(value)) {
        std::strcpy(out, "nan");
        return;
    }
    if (std::signbit(value) && value != 0.0) *at++ = '-';
    if (std::isinf(value)) {
        Append(&at, "inf");
        *at = '\0';
        return;
    }

    // 17 significant digits, correctly rounded: "d.dddddddddddddddde+XX".
    char digits[17] = {'0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0'};
    int e = -1;  // zero counts as exponent -1
    if (value != 0.0) {
        char sci[40];
        const std::to_chars_result r =
            std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific, 16);
        *r.ptr = '\0';
        digits[0] = sci[0];
        std::memcpy(digits + 1, sci + 2, 16);
        const char* exponent = std::strchr(sci, 'e') + 1;
        const bool negative = *exponent == '-';
        int magnitude = 0;
        for (const char* c = exponent + 1; *c; ++c) magnitude = magnitude * 10 + (*c - '0');
        e = negative ? -magnitude : magnitude;
    }

    // Four digits, the fifth rounding half up; a carry out of the first digit
    // gives five digits (9999.7 -> 10000).
    char kept[5] = {digits[0], digits[1], digits[2], digits[3], '0'};
    int count = 4;
    if (digits[4] >= '5') {
        int i = 3;
        while (i >= 0 && kept[i] == '9') kept[i--] = '0';
        if (i >= 0) {
            ++kept[i];
        } else {
            std::memmove(kept + 1, kept, 4);
            kept[0] = '1';
            count = 5;
        }
    }

    if (e < -1 || e > 3) {
        // d.ddde+XXX; the carry raises the exponent, the form stays.
        const int shown = count == 5 ? e + 1 : e;
        *at++ = kept[0];
        *at++ = '.';
        int fraction = 3;
        while (fraction > 0 && kept[fraction] == '0') --fraction;
        for (int i = 1; i <= fraction; ++i) *at++ = kept[i];
        *at++ = 'e';
        *at++ = shown < 0 ? '-' : '+';
        const int magnitude = shown < 0 ? -shown : shown;
        *at++ = char('0' + magnitude / 100 % 10);
        *at++ = char('0' + magnitude / 10 % 10);
        *at++ = char('0' + magnitude % 10);
        *at = '\0';
        return;
    }

    // Fixed form: the kept digits with 3 - e of them after the point.
    const int decimals = 3 - e;
    const int integerDigits = count - decimals;
    if (integerDigits <= 0) {
        *at++ = '0';
    } else {
        for (int i = 0; i < integerDigits; ++i) *at++ = kept[i];
    }
    if (decimals > 0) {
        *at++ = '.';
        int last = count - 1;
        while (last >= integerDigits && kept[last] == '0') --last;
        for (int i = integerDigits; i <= last; ++i) *at++ = kept[i];
    }
    *at = '\0';
}

void DrawHelp(BitmapFont* font, int english) {
    const HelpLine* lines = english ? kEnglishHelp : kSlovakHelp;
    for (int i = 0; i < 16; ++i) {
        font->Print(lines[i].column, lines[i].row, lines[i].text, lines[i].glyphSet);
        if (i == 0) font->SetColor(0.9f, 0.9f, 1.0f, 1.0f);
        if (i == 1) font->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    }
}
