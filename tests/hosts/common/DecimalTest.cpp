/*
 * Pins down how decimal text becomes a double and how a double becomes text with a fixed number of
 * digits. Tables of inputs and expected results go through parseDecimal and fixedDecimal, and a
 * failure prints the input that caused it. Short numbers must match exactly; a tolerance is
 * allowed only for numbers longer than 19 digits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "hosts/common/Decimal.hpp"

namespace {

TEST(DecimalTest, ReadsTheNumbersOfScriptsAndNothingElse) {
  struct Case {
    const char* text;
    // nullopt means the text is refused, which differs from reading as zero: "1e-400" underflows
    // to 0.0, while "" has no value. Overflow is still a value, HUGE_VAL.
    std::optional<double> value;
  } cases[] = {
      {"0", 0.0},
      {"1", 1.0},
      {"0.5", 0.5},
      {".25", 0.25},
      {"2.", 2.0},
      {"-1.5", -1.5},
      {"1e3", 1000.0},
      {"2.5E-1", 0.25},
      {"1e+2", 100.0},
      {"0.1", 0.1},
      {"000.0010", 0.001},
      {"1e400", HUGE_VAL},
      {"1e-400", 0.0},
      // 1.23e-328 lies below the least subnormal double (4.9e-324): it reads as 0, while
      // 1.23e-318, reached through the same steps, stays a subnormal.
      {"123e-330", 0.0},
      {"123e-320", 1.23e-318},
      {"0.0001e100000", HUGE_VAL},
      {"1e-100000", 0.0},
      {"", std::nullopt},
      {"+1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {".", std::nullopt},
      {"-", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {"0x10", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1,5", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(pc::parseDecimal(c.text), c.value) << c.text;
}

// Up to 15 significant digits the value is the one strtod reads (exactly rounded).
TEST(DecimalTest, ReadsShortNumbersExactlyRounded) {
  const char* texts[] = {"0.3",    "0.7",    "0.123456789012345", "0.999999999999999",  "0.000123",   "123.456",
                         "1.1e-7", "9.5e21", "0.30000000000000",  "2.2250738585072e-5", "0.47265625", "12345e-20"};
  // An empty optional never equals a double, so a refused text fails here too.
  for (const char* text : texts) EXPECT_EQ(pc::parseDecimal(text), std::strtod(text, nullptr)) << text;
  // The digits beyond 19 still move the point.
  EXPECT_NEAR(*pc::parseDecimal("12345678901234567890123"), 1.2345678901234567e22, 1e7);
  // Here the digits past the 19th stand after the point, so dropping them must leave the magnitude
  // alone; 1e-16 is about seven steps between neighbouring doubles at this size.
  EXPECT_NEAR(*pc::parseDecimal("0.1234567890123456789012"), 0.12345678901234568, 1e-16);
}

TEST(DecimalTest, WritesFixedDigitsRoundedToTheNearest) {
  struct Case {
    double value;
    int digits;
    const char* text;
  } cases[] = {
      {0.25, 3, "0.250"}, {0.26, 1, "0.3"},    {1.0, 3, "1.000"},    {0.0, 0, "0"},
      {0.75, 0, "1"},     {0.001, 3, "0.001"}, {0.0004, 3, "0.000"}, {1.0 / 3.0, 15, "0.333333333333333"},
  };
  // No case is an exact tie: 0.0004 to 3 digits is 0.4 thousandths and goes down, 0.75 to 0 digits
  // goes up to "1", without a point.
  for (const Case& c : cases) EXPECT_EQ(pc::fixedDecimal(c.value, c.digits), c.text) << c.value << " " << c.digits;
}

}  // namespace
