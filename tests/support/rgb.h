// One pixel's colour as the tests compare it: 8-bit channels held in ints, so
// differences and sums need no casts; Describe prints it for failure messages.
#pragma once

#include <string>

struct Rgb {
    int r = 0, g = 0, b = 0;
};

inline std::string Describe(const Rgb& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}
