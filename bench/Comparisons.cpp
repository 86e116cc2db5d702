/*
 * Builds the rows of the benchmark table, pairing measured times and counters with the figures to
 * hold them against. The builders return a Comparison whose lambdas run later, when handed the
 * Measurements of a process, so they capture copies of what they need and look results up by
 * benchmark name. A name written here must therefore match that of the registered benchmark. When
 * a result that a measure lambda needs is absent, it returns nullopt in place of a figure.
 * comparisons() calls the builders once and hands out the finished table.
 */
#include "bench/Comparisons.hpp"

#include <algorithm>
#include <cstdio>

namespace bench {

namespace {

constexpr double nsPerSecond = 1e9;
// A double, like nsPerSecond, so that their quotient keeps its fraction: about 16,666,666.7 ns for
// a frame.
constexpr double framesPerSecond = 60;

std::string formatMs(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, ms >= 10 ? "%.0f ms" : "%.1f ms", ms);
  return text;
}

// CPU time per item of a path against its bare loop.
Comparison ratio(std::string label, std::string subject, std::string baseline, std::optional<double> limit,
                 std::string itemName) {
  // The names are captured by value because the parameters are gone by the time the lambda runs.
  // Both benchmarks must count the same kind of item, or the quotient compares unlike things.
  auto measure = [subject, baseline](const Measurements& runs) -> std::optional<Figure> {
    auto subjectNs = runs.cpuNsPerItem(subject);
    auto baselineNs = runs.cpuNsPerItem(baseline);
    if (!subjectNs || !baselineNs) return std::nullopt;
    // A subject at 3 ns an item over a baseline at 2 ns gives 1.5, which a limit of 1.2 would not
    // admit.
    return Figure{*subjectNs, baselineNs, *subjectNs / *baselineNs};
  };
  // The values follow the order of Comparison's fields; the note is left out and stays null. The
  // label and item name can be moved since nothing uses them afterwards.
  return {std::move(label), {subject, baseline}, measure, limit, Shown::ratio, std::move(itemName)};
}

// The most allocations that any of the sprite steps made, per step.
Comparison spriteAllocations() {
  // One list serves both as the row's benchmarks and as the names that the lambda looks up, so the
  // two cannot drift apart. The label's "four" has to follow its length.
  const std::vector<std::string> steps = {"spriteStepOpaque", "spriteStepTransparent", "clippedSpriteStepOpaque",
                                          "clippedSpriteStepTransparent"};
  auto measure = [steps](const Measurements& runs) -> std::optional<Figure> {
    double most = 0;
    for (const std::string& step : steps) {
      auto allocations = runs.counter(step, "allocationsPerStep");
      // One absent step drops the whole figure, since a maximum over the remaining steps could
      // pass for a result that covers all of them.
      if (!allocations) return std::nullopt;
      // The maximum, not the mean: steps at 0, 0, 0 and 1 give 1, where a mean would dilute it to
      // 0.25.
      most = std::max(most, *allocations);
    }
    // There are no times to show, so the count travels in the ratio field, which Shown::count
    // makes print as a plain number.
    return Figure{std::nullopt, std::nullopt, most};
  };
  // A limit of 0.0 is a real target, unlike nullopt: the row holds only when none of the steps
  // allocates. The label says "above", so this row has to stay below the sprite rows in the table.
  return {"sprite steps above: allocations per step (most of the four)", steps, measure, 0.0, Shown::count, ""};
}

// The most allocations per pass that any demo's loops made; each demo's in a note.
Comparison loopAllocations() {
  auto measure = [](const Measurements& runs) -> std::optional<Figure> {
    auto perDemo = runs.countersStartingWith("demoLoopAllocations", "perPass:");
    // Without this check an empty set of counters would leave the maximum at 0 and look like a met
    // target.
    if (perDemo.empty()) return std::nullopt;
    double most = 0;
    for (const auto& [key, perPass] : perDemo) most = std::max(most, perPass);
    return Figure{std::nullopt, std::nullopt, most};
  };
  auto note = [](const Measurements& runs) {
    std::string text = "allocations per pass of each demo's loops:";
    for (const auto& [key, perPass] : runs.countersStartingWith("demoLoopAllocations", "perPass:")) {
      char figure[32];
      // An exact zero prints as a bare 0, so that a rare allocation, such as 0.0004 a pass, stays
      // distinct as 0.000. The first format has no use for perPass, and printf ignores surplus
      // arguments. substr(8) drops the eight characters of "perPass:".
      std::snprintf(figure, sizeof figure, perPass == 0 ? " %s 0" : " %s %.3f", key.substr(8).c_str(), perPass);
      text += figure;
    }
    return text + " (joypots and joysnap have no loop)";
  };
  return {"every demo's loops: allocations per pass (most of them)",
          {"demoLoopAllocations"},
          measure,
          0.0,
          Shown::count,
          "",
          note};
}

// The share of one core that converting 60 frames a second takes.
Comparison presentationShare() {
  auto measure = [](const Measurements& runs) -> std::optional<Figure> {
    auto frameNs = runs.cpuNsPerItem("renderFrame");
    if (!frameNs) return std::nullopt;
    double budgetNs = nsPerSecond / framesPerSecond;
    // The frame budget takes the baseline's place: a frame of 1,000,000 ns is 0.06 of it, within
    // the limit of 0.10, which allows about 1.67 ms.
    return Figure{*frameNs, budgetNs, *frameNs / budgetNs};
  };
  return {"presentation at 60 fps: frame + DAC conversion, share of a core (per frame)",
          {"renderFrame"},
          measure,
          0.10,
          Shown::share,
          ""};
}

// The share of one core that the inspector takes at 60 frames a second while what it
// shows changes every frame.
Comparison inspectorShare() {
  auto measure = [](const Measurements& runs) -> std::optional<Figure> {
    auto frameNs = runs.cpuNsPerItem("inspectFrame");
    if (!frameNs) return std::nullopt;
    double budgetNs = nsPerSecond / framesPerSecond;
    // Against the same budget as presentationShare, the limit of 0.05 leaves about 0.83 ms a
    // frame.
    return Figure{*frameNs, budgetNs, *frameNs / budgetNs};
  };
  return {"inspector at 60 fps: a look and its picture, share of a core (per frame)",
          {"inspectFrame"},
          measure,
          0.05,
          Shown::share,
          ""};
}

// delayMs(10) a hundred times: the wall time against one second.
Comparison delayWallTime() {
  auto measure = [](const Measurements& runs) -> std::optional<Figure> {
    auto wallNs = runs.realNsPerItem("delayHundredTimes");
    if (!wallNs) return std::nullopt;
    // The benchmark counts its 100 delays as items, so multiplying by 100 restores the total.
    // Delays of exactly 10 ms give 1e7 * 100 / 1e9 = 1.
    return Figure{*wallNs * 100, nsPerSecond, *wallNs * 100 / nsPerSecond};
  };
  // The limit of 1.01 lets the hundred delays together run 10 ms over, or 0.1 ms each on average.
  return {"delayMs(10) x100: wall time against 1 s (total)", {"delayHundredTimes"}, measure, 1.01, Shown::ratio, ""};
}

// delayMs(10) a hundred times: the CPU time as a share of the wall time.
Comparison delayCpuShare() {
  auto measure = [](const Measurements& runs) -> std::optional<Figure> {
    auto cpuNs = runs.cpuNsPerItem("delayHundredTimes");
    auto wallNs = runs.realNsPerItem("delayHundredTimes");
    if (!cpuNs || !wallNs) return std::nullopt;
    // The factor of 100 turns both times into totals for display; it would cancel in the quotient,
    // so it is left out there. With a wall time of 1 s, the limit of 0.02 allows 20 ms of CPU
    // time.
    return Figure{*cpuNs * 100, *wallNs * 100, *cpuNs / *wallNs};
  };
  return {"delayMs(10) x100: CPU time, share of the wall time (total)",
          {"delayHundredTimes"},
          measure,
          0.02,
          Shown::share,
          ""};
}

// The wall time of one scripted run of every demo, reported only.
Comparison scriptedRun() {
  auto measure = [](const Measurements& runs) -> std::optional<Figure> {
    auto wallNs = runs.realNsPerItem("scriptedRunOfAllDemos");
    if (!wallNs) return std::nullopt;
    return Figure{*wallNs, std::nullopt, std::nullopt};
  };
  auto note = [](const Measurements& runs) {
    std::string text = "scripted run, wall time per demo:";
    for (const auto& [key, ms] : runs.countersStartingWith("scriptedRunOfAllDemos", "ms:")) {
      // substr(3) drops the "ms:" prefix and leaves the demo's name; the counter's value is
      // already in milliseconds.
      text += " " + key.substr(3) + " " + formatMs(ms);
    }
    // The benchmark's label is free text, added after a semicolon only when there is some.
    std::string missing = runs.label("scriptedRunOfAllDemos");
    return missing.empty() ? text : text + "; " + missing;
  };
  return {"scripted headless run of every built demo, wall time (total)",
          {"scriptedRunOfAllDemos"},
          measure,
          std::nullopt,
          Shown::ratio,
          "",
          note};
}

// The encoder's time for a frame, reported; the note gives the GIF's bytes a second of
// recording for each kind of change, at a frame every 20 ms.
Comparison gifEncoding(std::string label, std::string subject, bool withNote = false) {
  auto measure = [subject](const Measurements& runs) -> std::optional<Figure> {
    auto frameNs = runs.cpuNsPerItem(subject);
    if (!frameNs) return std::nullopt;
    return Figure{*frameNs, std::nullopt, std::nullopt};
  };
  // A null function means that the row has no note.
  std::function<std::string(const Measurements&)> note = nullptr;
  // Only one row of the table asks for the note, because its text already covers all five encoder
  // benchmarks and would otherwise be repeated under the table.
  if (withNote) {
    note = [](const Measurements& runs) {
      std::string text = "GIF bytes a second of recording (a frame every 20 ms):";
      // The first entry spells out std::pair to give the list its element type; the plain braces
      // after it take that type.
      for (auto [name, what] : {std::pair{"encodeBall320", "ball 320x200"},
                                {"encodeBall640", "ball 640x480"},
                                {"encodeDacEntry320", "DAC entry 320x200"},
                                {"encodeEveryPixel320", "every pixel 320x200"},
                                {"encodeEveryPixel640", "every pixel 640x480"}}) {
        auto bytes = runs.counter(name, "bytesPerSecond");
        char figure[64];
        // An absent counter prints as 0.0 here instead of dropping the note, so the other kinds of
        // change still show. A KB is 1000 bytes: 12,340 bytes a second reads 12.3 KB/s.
        std::snprintf(figure, sizeof figure, " %s %.1f KB/s", what, bytes ? *bytes / 1000 : 0.0);
        text += figure;
      }
      return text;
    };
  }
  return {std::move(label), {subject}, measure, std::nullopt, Shown::ratio, "frames", note};
}

// The recorder's look at an unchanged screen, once a millisecond while a demo polls:
// the share of the demo's core that it takes.
Comparison recorderLookShare() {
  auto measure = [](const Measurements& runs) -> std::optional<Figure> {
    auto lookNs = runs.cpuNsPerItem("recorderLook");
    if (!lookNs) return std::nullopt;
    // One look falls in each millisecond, so 1e6 ns is the whole that the share is taken of; the
    // limit of 0.05 allows 50 us a look.
    return Figure{*lookNs, 1e6, *lookNs / 1e6};
  };
  return {"recording: a look at the screen each ms, share of the demo's core (per look)",
          {"recorderLook"},
          measure,
          0.05,
          Shown::share,
          ""};
}

// A wall time against the time it must stay within.
Comparison withinTime(std::string label, std::string benchmark, double limitNs,
                      std::function<std::optional<double>(const Measurements&)> wallNs) {
  // The caller's wallNs picks the time out of the runs and must return nanoseconds, the unit of
  // limitNs.
  auto measure = [limitNs, wallNs](const Measurements& runs) -> std::optional<Figure> {
    auto ns = wallNs(runs);
    if (!ns) return std::nullopt;
    return Figure{*ns, limitNs, *ns / limitNs};
  };
  // The time limit is already the divisor, so the target is 1.0 whatever the limit.
  return {std::move(label), {std::move(benchmark)}, measure, 1.0, Shown::ratio, ""};
}

// Takes its time from one demo's counter within the run of all demos, not from that benchmark's
// own time. The counter is in milliseconds, hence the factor of 1e6: 4 ms becomes 4e6 ns, and
// against 5e6 that gives 0.8.
Comparison figureRunTime() {
  return withinTime("headless figure run to its exit snapshot vs 5 ms (per run)", "scriptedRunOfAllDemos", 5e6,
                    [](const Measurements& runs) -> std::optional<double> {
                      auto ms = runs.counter("scriptedRunOfAllDemos", "ms:figure");
                      if (!ms) return std::nullopt;
                      return *ms * 1e6;
                    });
}

// Uses wall time, so that time spent waiting while the five files are written counts as well.
Comparison snapshotTime() {
  return withinTime("snapshot of mode 13h, five files, vs 1 ms (per snapshot)", "writeSnapshots", 1e6,
                    [](const Measurements& runs) { return runs.realNsPerItem("writeSnapshots"); });
}

// The snapshot of a screen of random pixels, which the PNG encoder can pack least.
Comparison randomSnapshotTime() {
  auto measure = [](const Measurements& runs) -> std::optional<Figure> {
    auto ns = runs.realNsPerItem("writeSnapshotsOfRandomPixels");
    if (!ns) return std::nullopt;
    // With neither baseline nor ratio there is nothing to hold against a limit, so the row is
    // reported only.
    return Figure{*ns, std::nullopt, std::nullopt};
  };
  return {"snapshot of mode 13h, every pixel random, five files (per snapshot)",
          {"writeSnapshotsOfRandomPixels"},
          measure,
          std::nullopt,
          Shown::ratio,
          ""};
}

}  // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. An Outcome carries no label of its own, so a change to the order here changes which
// row a given position stands for.
const std::vector<Comparison>& comparisons() {
  static const std::vector<Comparison> table = {
      ratio("putPixel loop vs plain byte store (per pixel)", "putPixelLoop", "plainStoreLoop", 1.2, "pixels"),
      ratio("primitives pixel phase, headless vs bare loop (per pixel)", "primitivesPixelPhase", "barePixelPhase", 1.2,
            "pixels"),
      ratio("primdirect pixel phase, headless vs bare loop (per pixel)", "primdirectPixelPhase", "barePixelPhase", 1.2,
            "pixels"),
      ratio("primitives line phase, headless vs bare loop (per line)", "primitivesLinePhase", "bareLinePhase",
            std::nullopt, "lines"),
      ratio("primdirect line phase, headless vs bare loop (per line)", "primdirectLinePhase", "bareLinePhase",
            std::nullopt, "lines"),
      ratio("primitives circle phase, headless vs bare loop (per circle)", "primitivesCirclePhase", "bareCirclePhase",
            std::nullopt, "circles"),
      ratio("primdirect circle phase, headless vs bare loop (per circle)", "primdirectCirclePhase", "bareCirclePhase",
            std::nullopt, "circles"),
      ratio("primitives drawCircle vs 720 sine/cosine + store (per point)", "primitivesDrawCircle", "bareCircles", 1.5,
            "points"),
      ratio("primdirect drawCircle vs 720 sine/cosine + store (per point)", "primdirectDrawCircle", "bareCircles", 1.5,
            "points"),
      ratio("primitives drawLine, random, vs as many stores (per pixel)", "primitivesDrawLine", "bareLines",
            std::nullopt, "pixels"),
      ratio("primdirect drawLine, random, vs as many stores (per pixel)", "primdirectDrawLine", "bareLines",
            std::nullopt, "pixels"),
      ratio("Sprite moveBy 10x10, opaque, vs copying 200 bytes (per step)", "spriteStepOpaque", "copyTwoHundredBytes",
            std::nullopt, "steps"),
      ratio("Sprite moveBy 10x10, transparent, vs copying 200 bytes (per step)", "spriteStepTransparent",
            "copyTwoHundredBytes", std::nullopt, "steps"),
      ratio("ClippedSprite moveBy 10x10, opaque, vs copying 200 bytes (per step)", "clippedSpriteStepOpaque",
            "copyTwoHundredBytes", std::nullopt, "steps"),
      ratio("ClippedSprite moveBy 10x10, transparent, vs copying 200 bytes (per step)", "clippedSpriteStepTransparent",
            "copyTwoHundredBytes", std::nullopt, "steps"),
      spriteAllocations(),
      loopAllocations(),
      ratio("game-port timing read, sticks centred, vs byte + 4 bits (per pass)", "gamePortRead", "byteBitsLoop", 3.0,
            "passes"),
      ratio("frame + DAC to 32-bit colour vs 256-entry table loop (per frame)", "renderFrame", "tableLookupFrame", 1.5,
            "frames"),
      ratio("window frame 1280x960 with a status line over it vs without (per frame)", "windowFrameWithStatusLine",
            "windowFrame", 1.25, "frames"),
      ratio("window frame 1280x960 with the on-screen display at its fullest vs without (per frame)",
            "windowFrameWithOnScreenDisplay", "windowFrame", 2.0, "frames"),
      presentationShare(),
      inspectorShare(),
      delayWallTime(),
      delayCpuShare(),
      scriptedRun(),
      figureRunTime(),
      snapshotTime(),
      randomSnapshotTime(),
      gifEncoding("GIF encoding, ball moving, 320x200 (per frame)", "encodeBall320"),
      gifEncoding("GIF encoding, ball moving, 640x480 (per frame)", "encodeBall640"),
      gifEncoding("GIF encoding, DAC entry rewritten, 320x200 (per frame)", "encodeDacEntry320"),
      gifEncoding("GIF encoding, every pixel changed, 320x200 (per frame)", "encodeEveryPixel320"),
      gifEncoding("GIF encoding, every pixel changed, 640x480 (per frame)", "encodeEveryPixel640", true),
      recorderLookShare(),
  };
  return table;
}

}  // namespace bench
