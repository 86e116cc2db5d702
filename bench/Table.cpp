// The table of comparisons, one line each, in fixed columns.

#include <cstdio>
#include <vector>
#include <string>

#include "Comparisons.hpp"

namespace bench {

namespace {

std::string formatted(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Three significant digits in the unit that suits the time.
std::string timeText(double ns) {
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

std::string ratioText(double ratio, Shown shown) {
  switch (shown) {
    case Shown::share: return formatted(ratio * 100 >= 10 ? "%.1f%%" : "%.2f%%", ratio * 100);
    case Shown::count: return formatted("%.0f", ratio);
    case Shown::ratio: break;
  }
  return formatted(ratio >= 0.95 && ratio < 1.1 ? "%.3fx" : "%.2fx", ratio);
}

std::string column(const std::string& text, size_t width, bool right) {
  if (text.size() >= width) return text;
  std::string padding(width - text.size(), ' ');
  return right ? padding + text : text + padding;
}

// Why a figure is missing: a benchmark that stopped with an error, or one not built.
std::string whyMissing(const Measurements& measurements, const Comparison& comparison) {
  for (const std::string& name : comparison.benchmarks) {
    std::string error = measurements.error(name);
    if (!error.empty()) return "error in " + name + ": " + error;
  }
  for (const std::string& name : comparison.benchmarks) {
    if (!measurements.ran(name)) return "not run: " + name + " is not built here or was filtered out";
  }
  return "no figure";
}

}  // namespace

void printTable(const Measurements& measurements, std::ostream& out) {
  size_t labelWidth = 9;
  for (const Comparison& comparison : comparisons()) labelWidth = std::max(labelWidth, comparison.label.size());
  const std::string rule(labelWidth + 74, '-');

  out << column("benchmark", labelWidth, false) << column("per item", 11, true) << column("baseline", 11, true)
      << column("ratio", 9, true) << column("target", 10, true) << column("holds", 7, true) << "   rate\n"
      << rule << '\n';

  std::vector<std::string> notes;
  for (const Comparison& comparison : comparisons()) {
    out << column(comparison.label, labelWidth, false);
    std::optional<Figure> figure = comparison.measure(measurements);
    if (comparison.note) {
      std::string note = comparison.note(measurements);
      if (!note.empty()) notes.push_back(note);
    }
    if (!figure) {
      out << "  " << whyMissing(measurements, comparison) << '\n';
      continue;
    }
    std::string target = comparison.limit ? "<= " + ratioText(*comparison.limit, comparison.shown) : "report";
    std::string holds = !comparison.limit || !figure->ratio ? "-" : *figure->ratio <= *comparison.limit ? "yes" : "NO";
    out << column(figure->subjectNs ? timeText(*figure->subjectNs) : "-", 11, true)
        << column(figure->baselineNs ? timeText(*figure->baselineNs) : "-", 11, true)
        << column(figure->ratio ? ratioText(*figure->ratio, comparison.shown) : "-", 9, true)
        << column(target, 10, true) << column(holds, 7, true);
    if (!comparison.itemName.empty() && figure->subjectNs) {
      out << "   " << rateText(1e9 / *figure->subjectNs, comparison.itemName);
    }
    out << '\n';
  }
  out << rule << '\n';
  for (const std::string& note : notes) out << note << '\n';
}

}  // namespace bench
