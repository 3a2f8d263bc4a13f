#pragma once
// The sysop's console: the local screen model, its terminal view and the
// local keyboard.

#include <optional>
#include <string>

#include "platform/screen_model.h"

namespace qubix {

class Console {
 public:
  virtual ~Console() = default;
  virtual ScreenModel& screen() = 0;
  // A key if one is ready, without waiting: one character, or "\0" plus the
  // PC scan code for an extended key.
  virtual std::optional<std::string> readKey() = 0;
  // Descriptor that becomes readable when a key may be ready; -1 for none,
  // when no key can come while the door sleeps (no keyboard).
  virtual int inputFd() const = 0;
  // Brings the terminal view up to date with the model (a safe point).
  virtual void refresh() = 0;
  // Gives the sysop's terminal back as it was found. Safe to call twice.
  virtual void restore() = 0;
  // The caller is on the door's standard input and output: the terminal view
  // and the local keyboard go away for good; the model stays in memory.
  virtual void detach() = 0;
  // Standard output is known not to be the caller's line: a view held back
  // until then may start.
  virtual void attach() = 0;
  // A sysop could see the view: standard output is a terminal and the view
  // was not taken away for the caller's line.
  virtual bool hasView() const = 0;
};

}  // namespace qubix
