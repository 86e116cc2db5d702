#include "Comparisons.hpp"

namespace bench {

namespace {

constexpr double nsPerSecond = 1e9;
constexpr double framesPerSecond = 60;

// CPU time per item of a path against its bare loop.
Comparison ratio(std::string label, std::string subject, std::string baseline, std::optional<double> limit,
                 std::string itemName) {
  auto measure = [subject, baseline](const Measurements& runs) -> std::optional<Figure> {
    auto subjectNs = runs.cpuNsPerItem(subject);
    auto baselineNs = runs.cpuNsPerItem(baseline);
    if (!subjectNs || !baselineNs) return std::nullopt;
    return Figure{*subjectNs, baselineNs, *subjectNs / *baselineNs};
  };
  return {std::move(label), {subject, baseline}, measure, limit, false, std::move(itemName)};
}

// The share of one core that converting 60 frames a second takes.
Comparison presentationShare() {
  auto measure = [](const Measurements& runs) -> std::optional<Figure> {
    auto frameNs = runs.cpuNsPerItem("renderFrame");
    if (!frameNs) return std::nullopt;
    double budgetNs = nsPerSecond / framesPerSecond;
    return Figure{*frameNs, budgetNs, *frameNs / budgetNs};
  };
  return {"presentation at 60 fps: frame + DAC conversion, share of a core (per frame)",
          {"renderFrame"}, measure, 0.10, true, ""};
}

// delayMs(10) a hundred times: the wall time against one second.
Comparison delayWallTime() {
  auto measure = [](const Measurements& runs) -> std::optional<Figure> {
    auto wallNs = runs.realNsPerItem("delayHundredTimes");
    if (!wallNs) return std::nullopt;
    return Figure{*wallNs * 100, nsPerSecond, *wallNs * 100 / nsPerSecond};
  };
  return {"delayMs(10) x100: wall time against 1 s (total)", {"delayHundredTimes"}, measure, 1.01, false, ""};
}

// delayMs(10) a hundred times: the CPU time as a share of the wall time.
Comparison delayCpuShare() {
  auto measure = [](const Measurements& runs) -> std::optional<Figure> {
    auto cpuNs = runs.cpuNsPerItem("delayHundredTimes");
    auto wallNs = runs.realNsPerItem("delayHundredTimes");
    if (!cpuNs || !wallNs) return std::nullopt;
    return Figure{*cpuNs * 100, *wallNs * 100, *cpuNs / *wallNs};
  };
  return {"delayMs(10) x100: CPU time, share of the wall time (total)", {"delayHundredTimes"}, measure, 0.02,
          true, ""};
}

// The wall time of one scripted run of every demo, reported only.
Comparison scriptedRun() {
  auto measure = [](const Measurements& runs) -> std::optional<Figure> {
    auto wallNs = runs.realNsPerItem("scriptedRunOfAllDemos");
    if (!wallNs) return std::nullopt;
    return Figure{*wallNs, std::nullopt, std::nullopt};
  };
  return {"scripted headless run of every built demo, wall time (total)", {"scriptedRunOfAllDemos"}, measure,
          std::nullopt, false, ""};
}

}  // namespace

const std::vector<Comparison>& comparisons() {
  static const std::vector<Comparison> table = {
      ratio("putPixel loop vs plain byte store (per pixel)", "putPixelLoop", "plainStoreLoop", 1.2, "pixels"),
      ratio("primitives pixel phase, headless vs bare loop (per pixel)", "primitivesPixelPhase", "barePixelPhase",
            2.0, "pixels"),
      ratio("primdirect pixel phase, headless vs bare loop (per pixel)", "primdirectPixelPhase", "barePixelPhase",
            2.0, "pixels"),
      ratio("primitives line phase, headless vs bare loop (per line)", "primitivesLinePhase", "bareLinePhase",
            std::nullopt, "lines"),
      ratio("primdirect line phase, headless vs bare loop (per line)", "primdirectLinePhase", "bareLinePhase",
            std::nullopt, "lines"),
      ratio("primitives circle phase, headless vs bare loop (per circle)", "primitivesCirclePhase",
            "bareCirclePhase", std::nullopt, "circles"),
      ratio("primdirect circle phase, headless vs bare loop (per circle)", "primdirectCirclePhase",
            "bareCirclePhase", std::nullopt, "circles"),
      ratio("primitives drawCircle vs 720 sine/cosine + store (per point)", "primitivesDrawCircle", "bareCircles",
            1.5, "points"),
      ratio("primdirect drawCircle vs 720 sine/cosine + store (per point)", "primdirectDrawCircle", "bareCircles",
            1.5, "points"),
      ratio("primitives drawLine, random, vs as many stores (per pixel)", "primitivesDrawLine", "bareLines",
            std::nullopt, "pixels"),
      ratio("primdirect drawLine, random, vs as many stores (per pixel)", "primdirectDrawLine", "bareLines",
            std::nullopt, "pixels"),
      ratio("game-port timing read, sticks centred, vs byte + 4 bits (per pass)", "gamePortRead", "byteBitsLoop",
            3.0, "passes"),
      ratio("frame + DAC to 32-bit colour vs 256-entry table loop (per frame)", "renderFrame", "tableLookupFrame",
            1.5, "frames"),
      presentationShare(),
      delayWallTime(),
      delayCpuShare(),
      scriptedRun(),
  };
  return table;
}

}  // namespace bench
