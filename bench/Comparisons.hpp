#pragma once
// The rows of the table: what each figure compares with what, its target, and how it
// is worked out from the runs of the benchmarks.

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "bench/Measurements.hpp"

namespace bench {

struct Figure {
  std::optional<double> subjectNs;   // time per item of the path measured
  std::optional<double> baselineNs;  // time per item of its bare counterpart
  std::optional<double> ratio;       // subject / baseline, or a share
};

// How the ratio column reads: a ratio (1.50x), a share of a whole in per cent, or a
// plain count.
enum class Shown { ratio, share, count };

struct Comparison {
  std::string label;
  std::vector<std::string> benchmarks;  // the runs that the figure needs
  std::function<std::optional<Figure>(const Measurements&)> measure;
  std::optional<double> limit;  // the ratio holds at or below it; none: reported only
  Shown shown = Shown::ratio;
  std::string itemName;  // for the rate column; empty: no rate shown
  // A line printed under the table, when given and not empty.
  std::function<std::string(const Measurements&)> note = nullptr;
};

const std::vector<Comparison>& comparisons();

// What one process measured for one comparison: its figure, or why there is none, and
// its note.
struct Outcome {
  std::optional<Figure> figure;
  std::string missing;
  std::string note;
};
std::vector<Outcome> outcomesOf(const Measurements& measurements);

// The outcomes of one process as lines of text for another, and read back; false when
// the text is not such lines.
void writeOutcomes(const std::vector<Outcome>& outcomes, std::ostream& out);
bool readOutcomes(const std::string& text, std::vector<Outcome>& outcomes);

// One line a comparison over the outcomes of one or more processes: name, the best time
// per item and baseline, the ratio (its smallest and largest), target, whether the
// largest holds, rate. The notes of the last process follow.
void printTable(const std::vector<std::vector<Outcome>>& processes, std::ostream& out);

}  // namespace bench
