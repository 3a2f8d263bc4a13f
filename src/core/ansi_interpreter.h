#pragma once
// The door's reading of the bytes it sends: colour, cursor and erase
// sequences applied to a screen model as the local display shows them. Pure:
// it changes only the screen model and its own state, and hands back the
// reply a device status request asks for instead of sending it.

#include <string>

#include "platform/screen_model.h"

namespace qubix {

// What the display remembers from one output to the next.
struct AnsiState {
  // Colours as the sequences gave them: -1 unset.
  int bold = -1, ansiFg = -1, ansiBg = -1, blink = 0;
  int localFg = 7, localBg = 0;  // the PC colours last applied
  int savedColumn = 0, savedRow = 0;
};

// The column a tab moves to from column: the next of the stops every eight
// columns (9, 17, ..., 73), or the last column past the last stop.
int nextTabStop(int column);

// Sets the screen's colours and remembers them as the current ones.
void applyColours(ScreenModel& screen, AnsiState& state, int fg, int bg);

// One output handed to the display. The escape sequence being read lives as
// long as the interpreter: a sequence split over two outputs is not
// recognised, because each output gets a fresh one.
class AnsiInterpreter {
 public:
  AnsiInterpreter(ScreenModel& screen, AnsiState& state) : screen_(screen), state_(state) {}

  // Interprets one byte. Returns the reply owed to the sender (the cursor
  // report), empty when there is none.
  std::string put(unsigned char ch);

 private:
  // The escape sequence being read. Only a few places of a sequence are ever
  // looked at: its first four characters and the two characters after each of
  // the first four ";" and after the first "?". Characters that can never be
  // looked at are not kept, so a hostile run of parameters costs no memory and
  // the kept text is read exactly as the whole sequence would be.
  class EscapeBuffer {
   public:
    void start();
    void append(char ch);
    const std::string& text() const { return text_; }

   private:
    std::string text_;
    long seen_ = 0;
    int semicolons_ = 0;
    bool question_ = false;
    int keepNext_ = 0;
  };

  std::string sequence(char final, const std::string& b);
  void selectGraphicRendition(const std::string& b);
  void cursorPosition(const std::string& b);
  void cursorMove(char direction, const std::string& b);
  void eraseInLine();
  void tab();

  ScreenModel& screen_;
  AnsiState& state_;
  EscapeBuffer escape_;
  bool inEscape_ = false;
};

// All of bytes as one output; the replies it owes, in order.
std::string interpretAnsi(const std::string& bytes, ScreenModel& screen, AnsiState& state);

}  // namespace qubix
