#include "platform/core/float_chars.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace bf::floatchars {

namespace {

// A value as a string of significant digits and the power of ten of its first digit:
// 1234.5 is {"12345", 3}.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

template <class T>
T readBack(const char* text) {
  if constexpr (std::is_same_v<T, float>) {
    return std::strtof(text, nullptr);
  } else {
    return std::strtod(text, nullptr);
  }
}

// Parses the "d.ddde±X" that %.*e writes.
Decimal fromScientific(const char* text) {
  Decimal d;
  const char* p = text;
  for (; *p && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') d.digits += *p;
  }
  d.exponent = *p == 'e' ? std::atoi(p + 1) : 0;
  return d;
}

std::string toScientific(const Decimal& d) {
  std::string s(1, d.digits[0]);
  if (d.digits.size() > 1) s += "." + d.digits.substr(1);
  char exp[16];
  std::snprintf(exp, sizeof exp, "e%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
  return s + exp;
}

// One more or one less in the last digit, carrying; empty past 9...9 or below 1 0...0.
Decimal neighbour(Decimal d, int step) {
  int i = static_cast<int>(d.digits.size()) - 1;
  for (; i >= 0; --i) {
    char& c = d.digits[i];
    if (step > 0 && c < '9') {
      ++c;
      break;
    }
    if (step < 0 && c > '0') {
      --c;
      break;
    }
    c = step > 0 ? '0' : '9';
  }
  if (i < 0 || d.digits[0] == '0') d.digits.clear();
  return d;
}

// The fewest significant digits that read back as value, the nearest of them to it: as the
// standard library's shortest form (value is finite and positive).
template <class T>
Decimal shortestDigits(T value) {
  const int most = std::numeric_limits<T>::max_digits10;
  char buf[64];
  for (int digits = 1; digits <= most; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, static_cast<double>(value));
    if (readBack<T>(buf) == value) return fromScientific(buf);
    // Next to a power of two the values below are closer together than those above: the nearest
    // string of these digits may miss while its neighbour still reads back.
    Decimal nearest = fromScientific(buf);
    for (int step : {-1, 1}) {
      Decimal other = neighbour(nearest, step);
      if (other.digits.empty()) continue;
      if (readBack<T>(toScientific(other).c_str()) == value) return other;
    }
  }
  std::snprintf(buf, sizeof buf, "%.*e", most - 1, static_cast<double>(value));
  return fromScientific(buf);
}

std::string toFixed(const Decimal& d) {
  const int n = static_cast<int>(d.digits.size());
  if (d.exponent >= n - 1) return d.digits + std::string(d.exponent - (n - 1), '0');
  if (d.exponent >= 0)
    return d.digits.substr(0, d.exponent + 1) + "." + d.digits.substr(d.exponent + 1);
  return "0." + std::string(-d.exponent - 1, '0') + d.digits;
}

template <class T>
std::string shortestOf(T value, bool fixedOnly) {
  // As the standard library writes them, though the game's own forms catch them first.
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0) return std::signbit(value) ? "-0" : "0";
  const std::string sign = value < 0 ? "-" : "";
  const T magnitude = std::fabs(value);
  Decimal d = shortestDigits(magnitude);
  const bool whole = d.exponent >= static_cast<int>(d.digits.size());
  std::string fixed;
  if (whole) {
    // A whole number past its last significant digit is written with every digit of its exact
    // value, as printf("%.0f") does, not padded with zeros.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(magnitude));
    fixed = buf;
  } else {
    fixed = toFixed(d);
  }
  if (fixedOnly) return sign + fixed;
  std::string scientific = toScientific(d);
  return sign + (scientific.size() < fixed.size() ? scientific : fixed);
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool startsWithNoCase(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

}  // namespace

std::string shortest(float value) {
  return shortestOf(value, false);
}
std::string shortest(double value) {
  return shortestOf(value, false);
}
std::string shortestFixed(float value) {
  return shortestOf(value, true);
}
std::string shortestFixed(double value) {
  return shortestOf(value, true);
}

std::errc parseDouble(std::string_view text, double& out, std::size_t& used) {
  used = 0;
  std::size_t i = 0;
  const bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  std::string_view rest = text.substr(i);
  if (startsWithNoCase(rest, "inf")) {
    used = i + (startsWithNoCase(rest, "infinity") ? 8 : 3);
    out = negative ? -std::numeric_limits<double>::infinity()
                   : std::numeric_limits<double>::infinity();
    return {};
  }
  if (startsWithNoCase(rest, "nan")) {
    std::size_t n = 3;
    // nan(chars): letters, digits and underscores in brackets.
    if (n < rest.size() && rest[n] == '(') {
      std::size_t k = n + 1;
      while (k < rest.size() && (isDigit(rest[k]) || rest[k] == '_' ||
                                 ((rest[k] | 0x20) >= 'a' && (rest[k] | 0x20) <= 'z')))
        ++k;
      if (k < rest.size() && rest[k] == ')') n = k + 1;
    }
    used = i + n;
    out = negative ? -std::numeric_limits<double>::quiet_NaN()
                   : std::numeric_limits<double>::quiet_NaN();
    return {};
  }
  bool anyDigit = false, nonZero = false;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    anyDigit = true;
    nonZero = nonZero || text[i] != '0';
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    for (; i < text.size() && isDigit(text[i]); ++i) {
      anyDigit = true;
      nonZero = nonZero || text[i] != '0';
    }
  }
  if (!anyDigit) return std::errc::invalid_argument;
  // An exponent counts only with digits after it: "1e" is 1 followed by other text.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t k = i + 1;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
    if (k < text.size() && isDigit(text[k])) {
      while (k < text.size() && isDigit(text[k])) ++k;
      i = k;
    }
  }
  used = i;
  const std::string copy(text.substr(0, i));
  errno = 0;
  const double value = std::strtod(copy.c_str(), nullptr);
  // Past the largest double, or so small that nothing but zero is left: out of range, as the
  // standard library has it; a denormal that still holds something reads.
  if (std::isinf(value) || (value == 0 && nonZero)) return std::errc::result_out_of_range;
  out = value;
  return {};
}

}  // namespace bf::floatchars
