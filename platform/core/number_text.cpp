#include "platform/core/number_text.h"

#include <charconv>
#include <cmath>

#include "platform/core/float_chars.h"

namespace bf {

namespace {
template <class T>
std::string plain(T value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0) return "0";  // and -0
  // Fixed notation with the shortest digits that round-trip: up to 39 integer digits for a float,
  // 309 for a double, plus sign and fraction.
#if defined(__cpp_lib_to_chars)
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  return std::string(buf, res.ptr);
#else
  return floatchars::shortestFixed(value);
#endif
}
}  // namespace

std::string plainDecimal(float value) { return plain(value); }
std::string plainDecimal(double value) { return plain(value); }

}  // namespace bf
