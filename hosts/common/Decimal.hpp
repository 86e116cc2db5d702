#pragma once
// Decimal numbers of the script language, read and written by our own code so that
// every build reads a script to the same values: the C++ library of the browser build
// has no std::from_chars for double, and the C library's strtod and printf would bring
// their long-double arithmetic into every page.
//
// A number of up to 15 significant digits within 22 places of the point (every number
// a saved run writes, and those people type) is read exactly rounded, as strtod reads
// it; a longer one is read to within a few units in its last place, the same in every
// build.

#include <optional>
#include <string>
#include <string_view>

namespace pc {

// The number written as text, whole: an optional '-', digits with at most one '.',
// and an optional exponent (e or E, a sign, digits); none for anything else, such as
// a leading '+', spaces, hexadecimal, inf or nan.
std::optional<double> parseDecimal(std::string_view text);

// A value from 0 to 1 with the given digits after the point (0 to 15), rounded to the
// nearest: "0.250" for 0.25 and 3.
std::string fixedDecimal(double value, int digits);

}  // namespace pc
