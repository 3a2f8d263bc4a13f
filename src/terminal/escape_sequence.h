#pragma once
// A caller's cursor, function and other special keys arrive as escape
// sequences: ESC, then "[" or "O", then parameter and intermediate bytes
// (0x20..0x3F) and one final byte (0x40..0x7E), as in ESC [ A, ESC O P,
// ESC [ 1 5 ~ or ESC [ 1 ; 5 C. The recogniser is told of the ESC and fed the
// bytes after it; for each it says whether the byte belongs to the sequence.

namespace qubix {

// The bytes of one key come together or a few milliseconds apart; a gap this
// long (seconds) after an ESC, or after a byte of its sequence, ends the key.
inline constexpr double kSequenceGap = 0.05;

class EscapeSequence {
 public:
  enum class Step {
    Outside,   // not part of it: the sequence is over (or was a lone ESC)
    Inside,    // part of it, and more is to come
    Complete,  // the final byte: the sequence is whole
  };

  // An ESC was read: a sequence may follow.
  void start() { state_ = State::Started; }
  void reset() { state_ = State::None; }
  bool active() const { return state_ != State::None; }

  Step feed(unsigned char ch) {
    if (state_ == State::None) return Step::Outside;
    if (state_ == State::Started) {
      if (ch == '[' || ch == 'O') {
        state_ = State::Body;
        return Step::Inside;
      }
      state_ = State::None;
      return Step::Outside;
    }
    if (ch >= 0x20 && ch <= 0x3F) return Step::Inside;
    state_ = State::None;
    return ch >= 0x40 && ch <= 0x7E ? Step::Complete : Step::Outside;
  }

 private:
  enum class State { None, Started, Body };
  State state_ = State::None;
};

}  // namespace qubix
