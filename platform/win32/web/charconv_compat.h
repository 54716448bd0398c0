// std::to_chars for floating point, which the C++17 library of emscripten
// 3.1.6 (libc++ 13) does not have; force-included into the browser build so
// the shared sources compile unchanged. musl's printf rounds exactly, as
// to_chars must.
#pragma once

#include <charconv>
#include <cstdio>
#include <cstring>

#if defined(__EMSCRIPTEN__) && defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
namespace std {

inline to_chars_result to_chars(char* first, char* last, double value, chars_format format, int precision) {
    const char* pattern = "%.*g";
    if (format == chars_format::scientific) pattern = "%.*e";
    if (format == chars_format::fixed) pattern = "%.*f";
    if (format == chars_format::hex) pattern = "%.*a";
    char buffer[400];
    const int n = std::snprintf(buffer, sizeof buffer, pattern, precision, value);
    if (n < 0 || n >= (int)sizeof buffer || n > last - first) return {last, errc::value_too_large};
    std::memcpy(first, buffer, (size_t)n);
    return {first + n, errc()};
}

}  // namespace std
#endif
