// The printf-based float text of builds whose standard library has no float to_chars/from_chars
// must write and read exactly what the standard library does here: the answers, the store and
// the interface all show numbers through it there.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "platform/core/float_chars.h"
#include "platform/core/number_text.h"
#include "platform/scene/value.h"

namespace bf {
namespace {

#if defined(__cpp_lib_to_chars)
template <class T>
std::string stdShortest(T v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}
template <class T>
std::string stdFixed(T v) {
  char buf[1100];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

// Values where the shortest form is easy to get wrong: powers of two (the gap below is half the
// gap above), the ends of the ranges, denormals, the switch between fixed and exponent forms,
// whole numbers past the last significant digit, and what the game stores and answers.
const float kFloats[] = {
    0.1f, 0.3f, 1.0f, 100.0f, 1000.0f, 10000.0f, 1e5f, 123456.0f, 1234567.0f, 1e7f, 12345678.0f,
    16777216.0f, 16777217.0f, 33554436.0f, 1e11f, 3e9f, 1e-5f, 1.5e-4f, 0.001f, 150.75f, 250.0f,
    12.5f, 2.0f / 3.0f, 0.016666668f, 9.8f, 1.17549435e-38f, 1e-45f, 1.4e-44f,
    std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
    std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::epsilon(), 0x1p-20f,
    0x1p90f, 0x1p127f, 8388609.0f, 4.7223665e21f, 7.038531e-26f, 599.99994f, 1e38f};
const double kDoubles[] = {
    0.1, 1.0 / 3.0, 1.0 / 60.0, 1e15, 1e16, 1e21, 1e22, 1e23, 5e-324, 2.2250738585072014e-308,
    1.7976931348623157e308, 123456789012345680.0, 9007199254740993.0, 0.000123, 1e-7, 150.75,
    0x1p-1022, 0x1p1023, 0x1p52, 0x1p53, 2.5, 600.0, 1798761600.0, 0.30000000000000004,
    9.5367431640625e-07};

TEST(FloatChars, WritesWhatTheStandardLibraryWrites) {
  for (float v : kFloats) {
    for (float s : {v, -v}) {
      EXPECT_EQ(floatchars::shortest(s), stdShortest(s)) << s;
      EXPECT_EQ(floatchars::shortestFixed(s), stdFixed(s)) << s;
    }
  }
  for (double v : kDoubles) {
    for (double s : {v, -v}) {
      EXPECT_EQ(floatchars::shortest(s), stdShortest(s)) << s;
      EXPECT_EQ(floatchars::shortestFixed(s), stdFixed(s)) << s;
    }
  }
  EXPECT_EQ(floatchars::shortest(0.0f), "0");
  EXPECT_EQ(floatchars::shortest(-0.0), "-0");
  for (double odd : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_EQ(floatchars::shortest(odd), stdShortest(odd));
  }
}

// Bit patterns from the whole range, seeded so that a failure repeats.
TEST(FloatChars, WritesWhatTheStandardLibraryWritesAcrossTheRange) {
  std::mt19937_64 bits(20270103);
  int floatsWrong = 0, doublesWrong = 0;
  for (int i = 0; i < 20000; ++i) {
    float f = std::bit_cast<float>(static_cast<std::uint32_t>(bits()));
    const bool floatWrong = std::isfinite(f) && (floatchars::shortest(f) != stdShortest(f) ||
                                                 floatchars::shortestFixed(f) != stdFixed(f));
    if (floatWrong && ++floatsWrong < 5)
      ADD_FAILURE() << std::hexfloat << f << ": " << floatchars::shortest(f) << " not " << stdShortest(f);
    double d = std::bit_cast<double>(bits());
    const bool doubleWrong = std::isfinite(d) && (floatchars::shortest(d) != stdShortest(d) ||
                                                  floatchars::shortestFixed(d) != stdFixed(d));
    if (doubleWrong && ++doublesWrong < 5)
      ADD_FAILURE() << std::hexfloat << d << ": " << floatchars::shortest(d) << " not " << stdShortest(d);
  }
  EXPECT_EQ(floatsWrong, 0);
  EXPECT_EQ(doublesWrong, 0);
}

TEST(FloatChars, ReadsWhatTheStandardLibraryReads) {
  const char* texts[] = {"1", "-2.5", "00012.5e-1", "1e", "1e+", "1e-5x", "1.", ".5", "-.5", "-", "",
                         "+1", " 1", "0x10", "inf", "-Infinity", "infinit", "nan", "nan(12)", "NaN(",
                         "1e400", "-1e400", "1e-400", "2e-324", "3e-324", "4.9e-324", "1e-310",
                         "0.000", "1.7976931348623157e308", "1.7976931348623159e308", "e5", ".", "-e"};
  for (const char* t : texts) {
    double mine = -7, theirs = -7;
    std::size_t used = 0;
    std::errc ec = floatchars::parseDouble(t, mine, used);
    auto r = std::from_chars(t, t + std::strlen(t), theirs);
    EXPECT_EQ(static_cast<int>(ec), static_cast<int>(r.ec)) << '"' << t << '"';
    if (r.ec == std::errc() || r.ec == std::errc::result_out_of_range) {
      EXPECT_EQ(used, static_cast<std::size_t>(r.ptr - t)) << '"' << t << '"';
    }
    if (r.ec != std::errc()) {
      EXPECT_EQ(mine, -7) << "left as it was: \"" << t << '"';
    } else if (std::isnan(theirs)) {
      EXPECT_TRUE(std::isnan(mine)) << '"' << t << '"';
    } else {
      EXPECT_EQ(mine, theirs) << '"' << t << '"';
    }
  }
}
#endif

// What the game writes through it wherever it is used: the answers and the interface.
TEST(FloatChars, AnswersAndInterfaceForms) {
  EXPECT_EQ(formatFloat(0.1f), "0.1");
  EXPECT_EQ(formatFloat(150.75f), "150.75");
  EXPECT_EQ(formatFloat(-0.0f), "0");
  EXPECT_EQ(formatFloat(1e20f), "1e+20");
  EXPECT_EQ(formatDouble(1.0 / 60.0), "0.016666666666666666");
  EXPECT_EQ(plainDecimal(1e7f), "10000000");
  EXPECT_EQ(plainDecimal(1e-7f), "0.0000001");
  double d = 0;
  EXPECT_EQ(readReal("1e-400", d), NumberText::Ok);
  EXPECT_EQ(d, 0.0);
  EXPECT_EQ(readReal("1e400", d), NumberText::OutOfRange);
  EXPECT_EQ(readReal("inf", d), NumberText::NotANumber);
  EXPECT_EQ(readReal("2.5x", d), NumberText::NotANumber);
  EXPECT_EQ(readReal("-2.5", d), NumberText::Ok);
  EXPECT_EQ(d, -2.5);
}

}  // namespace
}  // namespace bf
