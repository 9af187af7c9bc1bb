#pragma once
// Floating-point text without std::to_chars / std::from_chars for floats, which the browser
// build's libc++ lacks: the same texts as the standard library gives, built on printf and strtod.
// Always compiled, so that the native tests hold it against the standard library's own answers;
// value.cpp and number_text.cpp use it only where the standard library has no float to_chars.
#include <string>
#include <string_view>
#include <system_error>

namespace bf::floatchars {

// Shortest text that reads back as the same value, as std::to_chars(first, last, value) writes
// it: fixed or scientific, whichever is shorter (fixed on a tie).
std::string shortest(float value);
std::string shortest(double value);
// The same digits in fixed notation, as std::to_chars(first, last, value, chars_format::fixed).
std::string shortestFixed(float value);
std::string shortestFixed(double value);

// As std::from_chars(first, last, out) for a double in general format: an optional '-', digits
// with an optional point and exponent, or inf / infinity / nan (any case). Reads the longest
// such prefix; `used` is its length (0 and errc::invalid_argument when there is none).
// errc::result_out_of_range when the value overflows or underflows, out left as it was.
std::errc parseDouble(std::string_view text, double& out, std::size_t& used);

}  // namespace bf::floatchars
