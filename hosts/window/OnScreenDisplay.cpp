/*
 * Holds the texts to be drawn and counts their changes in changes_, from which stateAt tells a
 * window when to draw again. A message runs out without any setter being called, because messageAt
 * compares the caller's time with messageEnds_.
 */
#include "hosts/window/OnScreenDisplay.hpp"

#include <utility>

namespace pc {

void OnScreenDisplay::setStatus(OsdStatus status, std::string text) {
  std::string& line = statuses_[size_t(status)];
  // The same text set again leaves changes_ alone, so repeating it causes no redraw.
  if (line == text) return;
  line = std::move(text);
  ++changes_;
}

void OnScreenDisplay::showMessage(std::string text, OsdTone tone, TimePoint now) {
  message_ = {std::move(text), tone};
  messageEnds_ = now + (tone == OsdTone::error ? errorTime : messageTime);
  ++changes_;
}

void OnScreenDisplay::showLastingMessage(std::string text) {
  message_ = {std::move(text), OsdTone::info};
  messageEnds_ = TimePoint::max();
  ++changes_;
}

void OnScreenDisplay::setHelp(std::vector<std::string> lines) {
  help_ = std::move(lines);
  ++changes_;
}

void OnScreenDisplay::showHelp(bool shown) {
  if (helpShown_ == shown) return;
  helpShown_ = shown;
  ++changes_;
}

std::vector<OsdLine> OnScreenDisplay::statusLines() const {
  std::vector<OsdLine> lines;
  for (const std::string& status : statuses_) {
    if (!status.empty()) lines.push_back({status, OsdTone::info});
  }
  return lines;
}

OsdLine OnScreenDisplay::messageAt(TimePoint now) const {
  // The end is exclusive: an info message shown at 0 ms is gone at 4000 ms.
  if (message_.text.empty() || now >= messageEnds_) return {};
  return message_;
}

std::vector<std::string> OnScreenDisplay::helpLines() const { return helpShown_ ? help_ : std::vector<std::string>{}; }

}  // namespace pc
