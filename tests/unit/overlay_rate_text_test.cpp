// The frame-rate text: four significant digits, fixed or exponent form by the
// exponent before rounding, trailing fraction zeros dropped, the point kept.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "overlay/overlay_text.h"

namespace {

struct RateCase {
    float rate;
    const char* text;
};

void ExpectRates(const RateCase* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        char out[32];
        std::memset(out, 'X', sizeof out);
        FormatRate(cases[i].rate, out);
        EXPECT_STREQ(cases[i].text, out) << "rate " << cases[i].rate << " (float widened to double)";
        EXPECT_LT(std::strlen(out), 16u) << "fits the documented 16 bytes";
    }
}

TEST(RateText, ExampleTable) {
    const RateCase cases[] = {
        {0.0f, "0."},       {0.05f, "5.e-002"},    {0.0833333f, "8.333e-002"}, {0.5f, "0.5"},     {5.0f, "5."},
        {12.5f, "12.5"},    {33.333332f, "33.33"}, {59.94f, "59.94"},          {60.0f, "60."},    {99.996f, "100."},
        {100.0f, "100."},   {123.456f, "123.5"},   {999.95f, "1000."},         {1000.0f, "1000"}, {1234.5f, "1235"},
        {9999.7f, "10000"}, {10000.0f, "1.e+004"}, {12345.0f, "1.235e+004"},
    };
    ExpectRates(cases, sizeof cases / sizeof cases[0]);
}

TEST(RateText, FormBoundariesAndCarries) {
    const RateCase cases[] = {
        {0.1f, "0.1"},             // e = -1: still fixed, four decimals before trimming
        {0.09999999f, "1.e-001"},  // e = -2 with a carry: the exponent rises, the form stays
        {0.099999f, "1.e-001"},
        {0.12345f, "0.1235"},  // 0.123450003... rounds up
        {0.99996f, "1."},      // carry at e = -1 makes an integer digit
        {0.0001234f, "1.234e-004"},
        {9.9995f, "10."},  // 9.99950027...: the fifth digit 5 rounds up
        {9.9994f, "9.999"},
        {1.0f, "1."},
        {1.5f, "1.5"},
        {99999.5f, "1.e+005"},  // carry raises the exponent of the exponent form
        {1e-40f, "1.e-040"},    // a subnormal float, 9.99994...e-41: carries
        {3.4028235e38f, "3.403e+038"},
        {-12.5f, "-12.5"},
        {-0.0f, "0."},
    };
    ExpectRates(cases, sizeof cases / sizeof cases[0]);
}

TEST(RateText, NonFiniteValuesDoNotCrash) {
    const RateCase cases[] = {
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
        {std::numeric_limits<float>::quiet_NaN(), "nan"},
    };
    ExpectRates(cases, sizeof cases / sizeof cases[0]);
}

}  // namespace
