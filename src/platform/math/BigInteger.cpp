// Logarithm, parsing and printing of big integers.
#include "platform/math/BigInteger.h"

#include <cmath>

namespace platform::math {

// Small values go through one exact conversion; larger ones as mantissa * 2^exp so values past the
// double range still have a logarithm.
double Ln(const BigInteger& a) {
    if (sgn(a) < 0) return std::nan("");
    if (sgn(a) == 0) return -HUGE_VAL;
    if (mpz_sizeinbase(a.get_mpz_t(), 2) <= 53) return std::log(a.get_d());
    long exp = 0;
    double mant = mpz_get_d_2exp(&exp, a.get_mpz_t());
    return std::log(mant) + static_cast<double>(exp) * std::log(2.0);
}

std::optional<BigInteger> ParseDecimal(const std::string& text) {
    BigInteger v;
    if (text.empty() || v.set_str(text, 10) != 0) return std::nullopt;
    return v;
}

std::string ToDecimal(const BigInteger& a) { return a.get_str(); }

}  // namespace platform::math
