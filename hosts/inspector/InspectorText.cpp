/*
 * Turns an Inspection into the panel's lines, a one-line status and a JSON object, without
 * touching the machine itself. Small helpers format each kind of value, and the three outputs
 * share them so that a change, a colour or an offset reads the same everywhere. The JSON also
 * carries the finished panel lines beside the raw numbers.
 */
#include "hosts/inspector/InspectorText.hpp"

#include <cstdio>

#include "hosts/common/ScreenImage.hpp"
#include "machine/HardwareConstants.hpp"
#include "machine/Vga.hpp"

namespace pc {

namespace {

const char* const componentNames[] = {"red", "green", "blue"};
const char* const axisNames[] = {"A X", "A Y", "B X", "B Y"};

// snprintf returns the length the whole text would have had, so it is clamped to what the buffer
// holds: a longer text is cut to 159 characters, and a negative error result gives an empty
// string. Text of unbounded length is therefore joined on outside this function.
std::string format(const char* pattern, auto... values) {
  char text[160];
  int length = std::snprintf(text, sizeof text, pattern, values...);
  return std::string(text, size_t(std::clamp(length, 0, int(sizeof text) - 1)));
}

std::string siteText(const ChangeSite& site) { return std::string(site.file) + ":" + std::to_string(site.line); }

// The fraction is padded to six digits: 1000005 us reads "1.000005 s", not "1.5 s".
std::string seconds(uint64_t us) { return format("%llu.%06llu s", (unsigned long long)(us / 1000000), (unsigned long long)(us % 1000000)); }

std::string colourText(const DacEntry& entry) {
  return format("(%u,%u,%u) = #%02X%02X%02X", entry.red, entry.green, entry.blue, widenDacComponent(entry.red),
                widenDacComponent(entry.green), widenDacComponent(entry.blue));
}

// runsForever is a marker rather than a count, so it must be tested before the number is printed.
std::string oneShotText(uint64_t reads) {
  if (reads == GamePort::runsForever) return "no stick";
  return std::to_string(reads);
}

std::string heapText(const char* name, const Inspection::HeapState& heap) {
  std::string text = format("%s heap: %zu in use, %u of %u bytes free", name, heap.blocks.size(),
                            heap.capacity - heap.inUse, heap.capacity);
  return text;
}

// Lists block sizes until the line is full. The sizes come largest first, so the ones left out are
// the smallest.
std::string blocksText(const Inspection::HeapState& heap) {
  std::string text = "  blocks:";
  for (uint32_t size : heap.blocks) {
    std::string next = " " + std::to_string(size);
    // Four characters are kept back for " ...". The heading takes 9, so seven blocks of 1024 at 5
    // characters each reach exactly 44 and fit; an eighth ends the list with " ...", at 48.
    if (text.size() + next.size() > size_t(panelColumns) - 4) return text + " ...";
    text += next;
  }
  return heap.blocks.empty() ? text + " none" : text;
}

std::string runText(const Inspection& seen) {
  std::string text = "speed " + speedName(seen.speed);
  if (seen.paused) text += ", paused";
  if (seen.changesHeld > 0) text += format(", change %zu of %zu", seen.changesShown, seen.changesHeld);
  return text;
}

std::string jsonString(const std::string& text) {
  std::string quoted = "\"";
  for (char character : text) {
    if (character == '"' || character == '\\') {
      quoted += '\\';
      quoted += character;
    } else if (uint8_t(character) < 0x20) {
      quoted += format("\\u%04x", unsigned(uint8_t(character)));
    } else {
      quoted += character;
    }
  }
  return quoted + "\"";
}

std::string jsonNumbers(const auto& numbers) {
  std::string text = "[";
  // Text longer than the opening bracket means a number is already there and a comma is due. An
  // empty list gives "[]".
  for (auto number : numbers) text += (text.size() > 1 ? "," : "") + std::to_string(number);
  return text + "]";
}

std::string jsonHeap(const Inspection::HeapState& heap) {
  // The block list can be of any length, so it is appended after the formatted part instead of
  // passing through the fixed buffer.
  return format("{\"capacity\":%u,\"inUse\":%u,\"blocks\":", heap.capacity, heap.inUse) + jsonNumbers(heap.blocks) + "}";
}

}  // namespace

std::string offsetText(uint16_t x, uint16_t y) {
  return format("%u*%d+%u = %u", y, int(screenWidth), x, unsigned(y) * unsigned(screenWidth) + x);
}

std::string changeText(const Change& change) {
  if (change.kind == Change::Kind::dac) {
    // The remainder keeps the index within the three component names whatever the change holds.
    return format("DAC %u %s: %u -> %u", change.at, componentNames[change.component % 3], change.before, change.after);
  }
  std::string text = format("video %u", change.at);
  // Only an offset inside the picture has coordinates: 16100 gives x = 16100 % 320 = 100 and y =
  // 16100 / 320 = 50. Video offsets from screenBytes up are printed as the bare number.
  if (change.at < screenBytes) text += " (" + offsetText(uint16_t(change.at % screenWidth), uint16_t(change.at / screenWidth)) + ")";
  return text + format(": %u -> %u", change.before, change.after);
}

// Builds 14 lines, or 15 during a replay. Branches with less to say push blank lines, so that the
// lines below keep their places as the pointer moves or the first change arrives.
std::vector<std::string> inspectorLines(const Inspection& seen) {
  std::vector<std::string> lines;
  lines.push_back(runText(seen));
  if (seen.replay) lines.push_back(format("replay: line %d of %d", seen.replay->line, seen.replay->lines));
  lines.push_back("clock " + seconds(seen.clockUs) + format(", %llu polls, %llu delays", (unsigned long long)seen.polls,
                                                            (unsigned long long)seen.delays));
  lines.push_back(format("writes: video %llu, DAC %llu", (unsigned long long)seen.videoWrites,
                         (unsigned long long)seen.dacWrites));
  lines.push_back("last change: " + (seen.lastChange ? changeText(*seen.lastChange) : std::string("none yet")));
  // The file pointer is null for a change with no recorded site, and a std::string must not be
  // built from a null pointer.
  if (seen.lastChange && seen.lastChange->site.file != nullptr) {
    // Cut from the front, if at all: the file's name and the line are what tell.
    std::string site = siteText(seen.lastChange->site);
    size_t room = size_t(panelColumns) - 5;
    // "  at " takes 5 of the 48 columns and leaves 43. A site of 50 characters loses its first 50
    // - 43 + 3 = 10, and "..." plus the remaining 40 fills the room exactly.
    if (site.size() > room) site = "..." + site.substr(site.size() - room + 3);
    lines.push_back("  at " + site);
  } else {
    lines.push_back(seen.lastChange ? "  made by the program's own write" : "");
  }
  if (seen.pixel) {
    lines.push_back(format("pointer x %u y %u: ", seen.pixel->x, seen.pixel->y) + offsetText(seen.pixel->x, seen.pixel->y));
    lines.push_back(format("  byte %u: DAC ", seen.pixel->value) + colourText(seen.dac[seen.pixel->value]));
  } else if (seen.cell) {
    lines.push_back(format("pointer row %u column %u", seen.cell->row, seen.cell->column));
    lines.push_back(format("  character %02Xh, attribute %02Xh", seen.cell->character, seen.cell->attribute));
  } else {
    lines.emplace_back("pointer: not over the picture");
    lines.emplace_back();
  }
  lines.push_back(format("port 201h: %llu reads, %llu since firing", (unsigned long long)seen.portReads,
                         (unsigned long long)seen.readsSinceFiring));
  std::string oneShots = " ";
  for (int axis = 0; axis < 4; ++axis) oneShots += std::string(" ") + axisNames[axis] + " " + oneShotText(seen.oneShots[size_t(axis)]);
  lines.push_back(oneShots);
  // Only the high four bits are shown, as one hex digit: F with no button held, E with the button
  // of bit 4 held.
  lines.push_back(format("  buttons (bits 4-7, 0 held): %X", unsigned(seen.buttonBits >> 4)));
  lines.push_back(heapText("near", seen.nearHeap));
  lines.push_back(blocksText(seen.nearHeap));
  lines.push_back(heapText("far", seen.farHeap));
  lines.push_back(blocksText(seen.farHeap));
  // The last guard for the column limit: long counters can make a line wider than the panel, and
  // its end is then dropped.
  for (std::string& line : lines) {
    if (line.size() > size_t(panelColumns)) line.resize(size_t(panelColumns));
  }
  return lines;
}

std::string inspectorStatusLine(const Inspection& seen, int width) {
  std::vector<std::string> parts;
  if (seen.pixel) {
    parts.push_back(format("x %u y %u: ", seen.pixel->x, seen.pixel->y) + offsetText(seen.pixel->x, seen.pixel->y) +
                    format(" byte %u ", seen.pixel->value) + colourText(seen.dac[seen.pixel->value]));
  } else if (seen.cell) {
    parts.push_back(format("row %u col %u: %02Xh attr %02Xh", seen.cell->row, seen.cell->column, seen.cell->character,
                           seen.cell->attribute));
  }
  parts.push_back("last " + (seen.lastChange ? changeText(*seen.lastChange) : std::string("none")));
  parts.push_back(runText(seen));
  parts.push_back(format("video %llu DAC %llu port %llu polls %llu delays %llu", (unsigned long long)seen.videoWrites,
                         (unsigned long long)seen.dacWrites, (unsigned long long)seen.portReads,
                         (unsigned long long)seen.polls, (unsigned long long)seen.delays));
  parts.push_back(seconds(seen.clockUs));
  std::string line;
  // Parts are added whole, in order of importance, and the first that does not fit ends the line
  // even if a later one is shorter. The separator counts too: parts of 30 and 40 characters need
  // 73 columns, so a width of 70 shows only the first. If the first part is too wide, the line is
  // empty; a negative width counts as zero.
  for (const std::string& part : parts) {
    std::string next = line.empty() ? part : line + " | " + part;
    if (next.size() > size_t(std::max(width, 0))) break;
    line = next;
  }
  return line;
}

// The pixel, cell, lastChange, site and replay keys are left out when there is nothing to report,
// so a reader must test for them; the other keys are written each time. Strings go through
// jsonString, which adds their quotes.
std::string inspectionJson(const Inspection& seen) {
  std::string json = format("{\"mode\":%u,\"dac\":[", seen.mode);
  for (size_t entry = 0; entry < seen.dac.size(); ++entry) {
    const DacEntry& colour = seen.dac[entry];
    json += format("%s[%u,%u,%u]", entry == 0 ? "" : ",", colour.red, colour.green, colour.blue);
  }
  json += "],\"dacChanged\":[";
  // The first changed entry can have any index, so a flag decides on the comma, not the index:
  // changes to entries 7 and 9 give [7,9].
  bool first = true;
  for (size_t entry = 0; entry < seen.dac.size(); ++entry) {
    if (!seen.dacChanged[entry]) continue;
    json += (first ? "" : ",") + std::to_string(entry);
    first = false;
  }
  json += "]";
  if (seen.pixel) {
    json += format(",\"pixel\":{\"x\":%u,\"y\":%u,\"offset\":%u,\"value\":%u,\"offsetText\":", seen.pixel->x,
                   seen.pixel->y, seen.pixel->offset, seen.pixel->value) +
            jsonString(offsetText(seen.pixel->x, seen.pixel->y)) +
            ",\"colourText\":" + jsonString(colourText(seen.dac[seen.pixel->value])) + "}";
  }
  if (seen.cell) {
    json += format(",\"cell\":{\"column\":%u,\"row\":%u,\"character\":%u,\"attribute\":%u}", seen.cell->column,
                   seen.cell->row, seen.cell->character, seen.cell->attribute);
  }
  if (seen.lastChange) {
    const Change& change = *seen.lastChange;
    json += format(",\"lastChange\":{\"kind\":\"%s\",\"at\":%u,\"component\":%u,\"before\":%u,\"after\":%u,\"text\":",
                   change.kind == Change::Kind::video ? "video" : "dac", change.at, change.component, change.before,
                   change.after) +
            jsonString(changeText(change));
    if (change.site.file != nullptr) {
      json += ",\"site\":{\"file\":" + jsonString(change.site.file) + ",\"line\":" + std::to_string(change.site.line) + "}";
    }
    json += "}";
  }
  json += format(",\"videoWrites\":%llu,\"dacWrites\":%llu,\"portReads\":%llu,\"polls\":%llu,\"delays\":%llu,\"clockUs\":%llu",
                 (unsigned long long)seen.videoWrites, (unsigned long long)seen.dacWrites,
                 (unsigned long long)seen.portReads, (unsigned long long)seen.polls, (unsigned long long)seen.delays,
                 (unsigned long long)seen.clockUs);
  json += format(",\"readsSinceFiring\":%llu,\"oneShots\":[", (unsigned long long)seen.readsSinceFiring);
  for (int axis = 0; axis < 4; ++axis) {
    uint64_t reads = seen.oneShots[size_t(axis)];
    // An axis whose bit never falls is written as null, so that the marker value is not taken for
    // a count of reads.
    json += (axis == 0 ? "" : ",") + (reads == GamePort::runsForever ? std::string("null") : std::to_string(reads));
  }
  // This is the whole byte, unlike the panel's single digit: with no button held it is 240 here
  // and F there.
  json += format("],\"buttonBits\":%u", seen.buttonBits);
  json += ",\"nearHeap\":" + jsonHeap(seen.nearHeap) + ",\"farHeap\":" + jsonHeap(seen.farHeap);
  json += ",\"speed\":" + jsonString(speedName(seen.speed)) + (seen.paused ? ",\"paused\":true" : ",\"paused\":false");
  json += format(",\"changesHeld\":%zu,\"changesShown\":%zu", seen.changesHeld, seen.changesShown);
  if (seen.replay) json += format(",\"replay\":{\"line\":%d,\"lines\":%d}", seen.replay->line, seen.replay->lines);
  json += ",\"lines\":[";
  std::vector<std::string> lines = inspectorLines(seen);
  // The lines are escaped one by one, already cut to the panel's width.
  for (size_t index = 0; index < lines.size(); ++index) json += (index == 0 ? "" : ",") + jsonString(lines[index]);
  return json + "]}";
}

}  // namespace pc
