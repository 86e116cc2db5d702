#include "hosts/common/Decimal.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pc {

namespace {

// The powers of ten that a double holds exactly.
constexpr double exactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int mostExactPower = 22;
constexpr int mostDigitsKept = 19;  // a uint64_t holds any 19 digits

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// value times ten to the power, in steps of powers that a double holds exactly where
// the power is too large for one; a value that overflows or underflows on the way
// stays infinite or 0.
double scaled(double value, int power) {
  for (; power > mostExactPower; power -= mostExactPower) {
    value *= exactPowersOfTen[mostExactPower];
    if (std::isinf(value)) return value;
  }
  for (; power < -mostExactPower; power += mostExactPower) {
    value /= exactPowersOfTen[mostExactPower];
    if (value == 0) return value;
  }
  return power >= 0 ? value * exactPowersOfTen[power] : value / exactPowersOfTen[-power];
}

}  // namespace

std::optional<double> parseDecimal(std::string_view text) {
  size_t i = 0;
  bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  // The digits as a whole number times ten to the power: the first 19 significant ones
  // kept, the rest only counted where they move the point.
  uint64_t digits = 0;
  int kept = 0;
  int power = 0;
  size_t digitCount = 0;
  for (bool afterPoint = false; i < text.size(); ++i) {
    char c = text[i];
    if (c == '.' && !afterPoint) {
      afterPoint = true;
      continue;
    }
    if (!isDigit(c)) break;
    ++digitCount;
    if (kept < mostDigitsKept && (kept > 0 || c != '0')) {
      digits = digits * 10 + uint64_t(c - '0');
      ++kept;
      if (afterPoint) --power;
    } else if (kept == 0) {
      if (afterPoint) --power;  // a zero before the first significant digit
    } else if (!afterPoint) {
      ++power;  // a digit beyond those kept, before the point
    }
  }
  if (digitCount == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool exponentNegative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    size_t start = i;
    int exponent = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) exponent = std::min(exponent * 10 + (text[i] - '0'), 100000);
    if (i == start) return std::nullopt;
    power += exponentNegative ? -exponent : exponent;
  }
  if (i != text.size()) return std::nullopt;

  // Up to 15 digits (below 2^53) and a power of at most 22 are two exact operands and
  // one rounding, as strtod rounds; beyond, a rounding more at each step.
  double value = digits == 0 ? 0.0 : scaled(double(digits), power);
  return negative ? -value : value;
}

std::string fixedDecimal(double value, int digits) {
  digits = std::clamp(digits, 0, 15);
  value = std::clamp(value, 0.0, 1.0);
  uint64_t scaledValue = uint64_t(std::llround(value * exactPowersOfTen[digits]));
  std::string text = std::to_string(scaledValue);
  if (digits == 0) return text;
  if (text.size() <= size_t(digits)) text.insert(0, size_t(digits) + 1 - text.size(), '0');
  text.insert(text.size() - size_t(digits), 1, '.');
  return text;
}

}  // namespace pc
