// Numbers shown to the player are plain decimal text, never an exponent.
#include <gtest/gtest.h>

#include <limits>

#include "platform/core/number_text.h"

namespace bf {
namespace {

// Compares plainDecimal's text exactly for a table of floats and then two doubles, so a trailing
// zero, an exponent or the minus sign of -0.0f fails.
TEST(NumberText, PlainDecimalWithTheFewestDigitsThatReadBack) {
  const struct {
    float value;
    const char* text;
  } floats[] = {
      {100000.0f, "100000"}, {1e7f, "10000000"},  {3e9f, "3000000000"}, {150.75f, "150.75"},
      {0.1f, "0.1"},         {0.001f, "0.001"},   {250.0f, "250"},      {-12.5f, "-12.5"},
      {-0.0f, "0"},          {0.0f, "0"},         {1e-7f, "0.0000001"},
  };
  for (const auto& c : floats) EXPECT_EQ(plainDecimal(c.value), c.text) << c.value;
  EXPECT_EQ(plainDecimal(1e20), "100000000000000000000");
  EXPECT_EQ(plainDecimal(2.5), "2.5");
  // The largest float is about 3.4e38, which takes 39 digits when written out.
  EXPECT_EQ(plainDecimal(std::numeric_limits<float>::max()).size(), 39u) << "no exponent at the top either";
}

}  // namespace
}  // namespace bf
