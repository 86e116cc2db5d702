// The table of comparisons, one line each, in fixed columns.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "bench/Comparisons.hpp"

namespace bench {

namespace {

// Turns measurements into one outcome per comparison, carries outcomes through a plain text form
// and prints them as a table. An outcome is tied to its comparison by position alone, so
// outcomesOf, readOutcomes and printTable all depend on the order and number of comparisons().
// Text written by writeOutcomes can be read back by readOutcomes, which lets printTable merge the
// results of several processes. The small helpers choose units and decimals, and treat an absent
// number as absent, not as zero.
std::string formatted(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Three significant digits in the unit that suits the time.
std::string timeText(double ns) {
  // Divides by 1000 until the value is below 1000 or the unit is seconds, then picks the decimals:
  // 12345 ns becomes 12.345 us and prints as "12.3 us".
  const char* units[] = {"ns", "us", "ms", "s"};
  int unit = 0;
  while (unit < 3 && ns >= 1000) {
    ns /= 1000;
    ++unit;
  }
  const char* format = ns >= 100 ? "%.0f %s" : ns >= 10 ? "%.1f %s" : "%.2f %s";
  char text[64];
  std::snprintf(text, sizeof text, format, ns, units[unit]);
  return text;
}

std::string rateText(double perSecond, const std::string& itemName) {
  const char* prefixes[] = {"", "k", "M", "G"};
  int prefix = 0;
  while (prefix < 3 && perSecond >= 1000) {
    perSecond /= 1000;
    ++prefix;
  }
  return formatted(perSecond >= 100 ? "%.0f" : "%.1f", perSecond) + " " + prefixes[prefix] + itemName + "/s";
}

// A share of 0.05 prints as "5.00%" and one of 0.123 as "12.3%". A count shows decimals only when
// it isn't whole. Ratios from 0.95 up to 1.1 get a third decimal, as in "1.034x", because small
// differences matter near 1.
std::string ratioText(double ratio, Shown shown) {
  switch (shown) {
    case Shown::share: return formatted(ratio * 100 >= 10 ? "%.1f%%" : "%.2f%%", ratio * 100);
    case Shown::count: return formatted(ratio == double(int64_t(ratio)) ? "%.0f" : "%.3f", ratio);
    case Shown::ratio: break;
  }
  return formatted(ratio >= 0.95 && ratio < 1.1 ? "%.3fx" : "%.2fx", ratio);
}

// Text that is too long is returned whole, so it pushes the rest of the row along and is not cut.
std::string column(const std::string& text, size_t width, bool right) {
  if (text.size() >= width) return text;
  std::string padding(width - text.size(), ' ');
  return right ? padding + text : text + padding;
}

// Why a figure is missing: a benchmark that stopped with an error, or one not built.
std::string whyMissing(const Measurements& measurements, const Comparison& comparison) {
  // Errors of all the benchmarks are looked for before any absence, so a real failure is reported
  // ahead of a benchmark that was merely left out.
  for (const std::string& name : comparison.benchmarks) {
    std::string error = measurements.error(name);
    if (!error.empty()) return "error in " + name + ": " + error;
  }
  for (const std::string& name : comparison.benchmarks) {
    if (!measurements.ran(name)) return "not run: " + name + " is not built here or was filtered out";
  }
  return "no figure";
}

// Seventeen significant digits are enough for a double to come back from text unchanged.
std::string numberText(const std::optional<double>& value) { return value ? formatted("%.17g", *value) : "-"; }

std::optional<double> numberOf(const std::string& text) {
  if (text == "-") return std::nullopt;
  return std::strtod(text.c_str(), nullptr);
}

// An empty value never wins over a number, and the result is empty only when both are.
std::optional<double> smallest(std::optional<double> a, std::optional<double> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

std::optional<double> largest(std::optional<double> a, std::optional<double> b) {
  if (!a) return b;
  if (!b) return a;
  return std::max(*a, *b);
}

}  // namespace

// Adds an outcome even where there is no figure, so positions keep matching comparisons(). The
// reason is looked up only in that case, and a note only if the comparison has a function for it.
std::vector<Outcome> outcomesOf(const Measurements& measurements) {
  std::vector<Outcome> outcomes;
  for (const Comparison& comparison : comparisons()) {
    Outcome outcome;
    outcome.figure = comparison.measure(measurements);
    if (!outcome.figure) outcome.missing = whyMissing(measurements, comparison);
    if (comparison.note) outcome.note = comparison.note(measurements);
    outcomes.push_back(std::move(outcome));
  }
  return outcomes;
}

// Three lines an outcome: the figure's three numbers ("-" for none), why it is missing,
// its note.
void writeOutcomes(const std::vector<Outcome>& outcomes, std::ostream& out) {
  for (const Outcome& outcome : outcomes) {
    const Figure none;
    const Figure& figure = outcome.figure ? *outcome.figure : none;
    // The reason and the note take a line each even when empty, because the reader counts lines to
    // find the next outcome.
    out << (outcome.figure ? "figure " : "none ") << numberText(figure.subjectNs) << ' '
        << numberText(figure.baselineNs) << ' ' << numberText(figure.ratio) << '\n'
        << outcome.missing << '\n'
        << outcome.note << '\n';
  }
}

// Returns false on a malformed or cut-off record, and the vector may then hold the outcomes read
// so far. The final count check matters because printTable indexes each process by row.
bool readOutcomes(const std::string& text, std::vector<Outcome>& outcomes) {
  std::istringstream in(text);
  outcomes.clear();
  std::string numbers;
  while (std::getline(in, numbers)) {
    Outcome outcome;
    std::istringstream fields(numbers);
    std::string kind, subject, baseline, ratio;
    if (!(fields >> kind >> subject >> baseline >> ratio) || (kind != "figure" && kind != "none")) return false;
    if (kind == "figure") outcome.figure = Figure{numberOf(subject), numberOf(baseline), numberOf(ratio)};
    if (!std::getline(in, outcome.missing) || !std::getline(in, outcome.note)) return false;
    outcomes.push_back(std::move(outcome));
  }
  return outcomes.size() == comparisons().size();
}

// Needs at least one process, each with one outcome per comparison.
void printTable(const std::vector<std::vector<Outcome>>& processes, std::ostream& out) {
  size_t labelWidth = 9;
  for (const Comparison& comparison : comparisons()) labelWidth = std::max(labelWidth, comparison.label.size());
  const bool several = processes.size() > 1;
  const size_t ratioWidth = several ? 17 : 9;
  // The fixed columns take 11 + 11 + 10 + 7 = 39 characters, which leaves 26 of the 65 for the
  // rate.
  const std::string rule(labelWidth + 65 + ratioWidth, '-');

  out << column("benchmark", labelWidth, false) << column("per item", 11, true) << column("baseline", 11, true)
      << column(several ? "ratio min - max" : "ratio", ratioWidth, true) << column("target", 10, true)
      << column("holds", 7, true) << "   rate\n"
      << rule << '\n';

  for (size_t row = 0; row < comparisons().size(); ++row) {
    const Comparison& comparison = comparisons()[row];
    out << column(comparison.label, labelWidth, false);
    // The best times of all processes, and the range of their ratios; a figure that
    // one process lacks is missing.
    std::optional<Figure> best;
    std::optional<double> lowest;
    std::optional<double> highest;
    std::string missing;
    for (const std::vector<Outcome>& outcomes : processes) {
      const Outcome& outcome = outcomes[row];
      if (!outcome.figure) {
        missing = outcome.missing;
        break;
      }
      if (!best) best = Figure{};
      // Each minimum is taken separately, so the two times shown may come from different
      // processes. With 10 ns, 5 ns and ratio 2 from one, and 12 ns, 4 ns and ratio 3 from
      // another, the row shows 10.0 ns, 4.00 ns and "2.00x - 3.00x".
      best->subjectNs = smallest(best->subjectNs, outcome.figure->subjectNs);
      best->baselineNs = smallest(best->baselineNs, outcome.figure->baselineNs);
      lowest = smallest(lowest, outcome.figure->ratio);
      highest = largest(highest, outcome.figure->ratio);
    }
    if (!missing.empty() || !best) {
      out << "  " << (missing.empty() ? "no figure" : missing) << '\n';
      continue;
    }
    std::string ratio = "-";
    // Both ends of the range are fed from the same ratios, so highest is set whenever lowest is.
    if (lowest) {
      ratio = ratioText(*lowest, comparison.shown);
      if (several) ratio += " - " + ratioText(*highest, comparison.shown);
    }
    std::string target = comparison.limit ? "<= " + ratioText(*comparison.limit, comparison.shown) : "report";
    // The worst process decides, on unrounded values: with a limit of 1.1, ratios from 1.05 to
    // 1.12 give "NO".
    std::string holds = !comparison.limit || !highest ? "-" : *highest <= *comparison.limit ? "yes" : "NO";
    out << column(best->subjectNs ? timeText(*best->subjectNs) : "-", 11, true)
        << column(best->baselineNs ? timeText(*best->baselineNs) : "-", 11, true) << column(ratio, ratioWidth, true)
        << column(target, 10, true) << column(holds, 7, true);
    if (!comparison.itemName.empty() && best->subjectNs) {
      // Nanoseconds per item become items per second, so 4 ns gives 250 M.
      out << "   " << rateText(1e9 / *best->subjectNs, comparison.itemName);
    }
    out << '\n';
  }
  out << rule << '\n';
  if (several) out << "over " << processes.size() << " processes run one after another; notes of the last:\n";
  for (const Outcome& outcome : processes.back()) {
    if (!outcome.note.empty()) out << outcome.note << '\n';
  }
}

}  // namespace bench
