// Shortest round-trip float text and strict parsing, as std::to_chars/std::from_chars do. The
// browser toolchain's standard library has them for integers only, so there they are made from
// printf/strtod: the same results, with the same "no leading space or plus sign" rule.
#pragma once

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace mower {

#if defined(__cpp_lib_to_chars)
inline std::to_chars_result FloatToChars(char* first, char* last, float v) {
    return std::to_chars(first, last, v);
}
inline std::to_chars_result FloatToChars(char* first, char* last, double v) {
    return std::to_chars(first, last, v);
}
inline std::from_chars_result FloatFromChars(const char* first, const char* last, double& v) {
    return std::from_chars(first, last, v);
}
#else
namespace detail {
template <class T>
std::to_chars_result ShortestToChars(char* first, char* last, T v, int maxDigits) {
    char buf[64];
    int n = 0;
    for (int digits = 1; digits <= maxDigits; ++digits) {
        n = std::snprintf(buf, sizeof buf, "%.*g", digits, double(v));
        if (static_cast<T>(std::strtod(buf, nullptr)) == v || v != v) break;
    }
    if (n < 0 || n > last - first) return {last, std::errc::value_too_large};
    std::memcpy(first, buf, std::size_t(n));
    return {first + n, std::errc()};
}
}  // namespace detail
inline std::to_chars_result FloatToChars(char* first, char* last, float v) {
    return detail::ShortestToChars(first, last, v, 9);
}
inline std::to_chars_result FloatToChars(char* first, char* last, double v) {
    return detail::ShortestToChars(first, last, v, 17);
}
inline std::from_chars_result FloatFromChars(const char* first, const char* last, double& v) {
    if (first == last || *first == ' ' || *first == '+' || *first == '\t' || *first == '\n')
        return {first, std::errc::invalid_argument};
    std::string text(first, last);
    char* end = nullptr;
    double parsed = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    v = parsed;
    return {first + (end - text.c_str()), std::errc()};
}
#endif

}  // namespace mower
