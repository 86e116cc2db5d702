#pragma once
// The changes of the screen that a demo made since its last call, held back from the
// picture so that they can be shown one at a time. The demo runs from one call of the
// platform to the next at its own speed; at the call, while it is held there, its
// changes are taken back out of video memory and the DAC and put in again one by one,
// as slowly as the speed asks (Speed.hpp) or a step at a time. The demo never sees
// this: it is held inside its call until every change it made stands again, as it
// left it. So a watcher that may not wait (the page's) slows and steps the demo as
// well as one that could.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "machine/ChangeWatch.hpp"
#include "machine/Machine.hpp"

namespace pc {

class HeldChanges {
 public:
  // A change the demo has made, in the order it made them.
  void add(const Change& change) { changes_.push_back(change); }
  bool empty() const { return changes_.empty(); }
  size_t size() const { return changes_.size(); }
  // Changes not shown yet, after hideAll.
  size_t hidden() const { return changes_.size() - shown_; }
  // How many are shown.
  size_t shown() const { return shown_; }

  // Takes every change back out of the machine, the last first: the picture shows the
  // screen as it stood at the demo's previous call.
  void hideAll(Machine& machine) { hideBackTo(machine, 0); }
  // Puts the next change back in; the change shown.
  const Change& showNext(Machine& machine);
  void showAll(Machine& machine);
  // Takes the changes after the first shown out again, the last first.
  void hideBackTo(Machine& machine, size_t shown);
  // Forgets the changes, all shown.
  void clear();

 private:
  std::vector<Change> changes_;
  size_t shown_ = 0;
};

// Puts one side of a change into the machine (video memory or a DAC component), past
// the watch.
void putChange(Machine& machine, const Change& change, bool after);

}  // namespace pc
