#pragma once
// The rows of the table: what each figure compares with what, its target, and how it
// is worked out from the runs of the benchmarks.

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Measurements.hpp"

namespace bench {

struct Figure {
  double subjectNs = 0;               // time per item of the path measured
  std::optional<double> baselineNs;   // time per item of its bare counterpart
  std::optional<double> ratio;        // subject / baseline, or a share
};

struct Comparison {
  std::string label;
  std::vector<std::string> benchmarks;  // the runs that the figure needs
  std::function<std::optional<Figure>(const Measurements&)> measure;
  std::optional<double> limit;  // the ratio holds at or below it; none: reported only
  bool share = false;           // the ratio is a share of a whole, shown in per cent
  std::string itemName;         // for the rate column; empty: no rate shown
};

const std::vector<Comparison>& comparisons();

// One line a comparison: name, time per item, baseline, ratio, target, holds, rate.
void printTable(const Measurements& measurements, std::ostream& out);

}  // namespace bench
