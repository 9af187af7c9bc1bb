#pragma once
// Numbers as the interface shows them: plain decimal, never an exponent ("100000", "12.5",
// "0.001"), integral values without a point, the fewest digits that read back as the same value.
// The drive protocol's answers keep their own shortest form (value.h).
#include <string>

namespace bf {

std::string plainDecimal(float value);
std::string plainDecimal(double value);

}  // namespace bf
