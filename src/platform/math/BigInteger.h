// Arbitrary-precision integers for the scripts' big numbers, on GMP.
#pragma once

#include <gmpxx.h>

#include <optional>
#include <string>

namespace platform::math {

using BigInteger = mpz_class;

// The natural logarithm: NaN below zero, -infinity at zero; also for values past the double range.
double Ln(const BigInteger& a);

// A decimal integer with an optional sign; nothing for an empty or malformed text.
std::optional<BigInteger> ParseDecimal(const std::string& text);

// The decimal form.
std::string ToDecimal(const BigInteger& a);

}  // namespace platform::math
