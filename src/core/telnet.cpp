#include "core/telnet.h"

namespace qubix {

using namespace telnet;

TelnetFilter::TelnetFilter() {
  // As the BBS left them, and the only options the door agrees to.
  for (std::uint8_t option : {kBinary, kEcho, kSuppressGoAhead})
    local_.on[option] = local_.taken[option] = true;
  for (std::uint8_t option : {kBinary, kSuppressGoAhead})
    remote_.on[option] = remote_.taken[option] = true;
}

void TelnetFilter::feed(std::string_view bytes, std::string& data, std::string& replies) {
  for (char ch : bytes) feed(static_cast<std::uint8_t>(ch), data, replies);
}

void TelnetFilter::feed(std::uint8_t byte, std::string& data, std::string& replies) {
  switch (state_) {
    case State::Data:
      if (byte == kIac) {
        state_ = State::Command;
      } else if (byte == 0 && afterCr_) {
        afterCr_ = false;  // CR NUL is a carriage return alone
      } else {
        data += static_cast<char>(byte);
        afterCr_ = byte == '\r';
      }
      return;
    case State::Command:
      if (byte == kIac) {
        data += static_cast<char>(byte);
        afterCr_ = false;
        state_ = State::Data;
        return;
      }
      command(byte);
      return;
    case State::Option:
      negotiate(byte, replies);
      state_ = State::Data;
      return;
    case State::Sub:
      if (byte == kIac) state_ = State::SubCommand;
      return;
    case State::SubCommand:
      if (byte == kSe) {
        state_ = State::Data;
      } else if (byte == kIac) {
        state_ = State::Sub;  // a 255 inside the subnegotiation
      } else {
        // A subnegotiation that another command cuts short ends there.
        command(byte);
      }
      return;
  }
}

void TelnetFilter::command(std::uint8_t byte) {
  switch (byte) {
    case kSb:
      state_ = State::Sub;
      return;
    case kWill:
    case kWont:
    case kDo:
    case kDont:
      verb_ = byte;
      state_ = State::Option;
      return;
    default:
      // NOP, data mark, BRK, IP, AO, AYT, EC, EL, GA, a stray SE and
      // anything undefined: nothing for the door. AYT gets no visible
      // answer: every byte on the caller's screen is one the door drew.
      state_ = State::Data;
      return;
  }
}

void TelnetFilter::negotiate(std::uint8_t option, std::string& replies) {
  switch (verb_) {
    case kDo:
      request(local_, option, true, kWill, kWont, replies);
      return;
    case kDont:
      request(local_, option, false, kWill, kWont, replies);
      return;
    case kWill:
      request(remote_, option, true, kDo, kDont, replies);
      return;
    case kWont:
      request(remote_, option, false, kDo, kDont, replies);
      return;
  }
}

// A request is answered only when it would change the option's state: an
// agreed change is confirmed, a refused one refused; a request for the
// state it already has gets no answer.
void TelnetFilter::request(Side& side, std::uint8_t option, bool enable, std::uint8_t yes,
                           std::uint8_t no, std::string& replies) {
  if (side.on[option] == enable) return;
  bool agree = !enable || side.taken[option];
  side.on[option] = enable && agree;
  replies += static_cast<char>(kIac);
  replies += static_cast<char>(side.on[option] ? yes : no);
  replies += static_cast<char>(option);
}

std::string doubleIac(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    out += ch;
    if (static_cast<std::uint8_t>(ch) == kIac) out += ch;
  }
  return out;
}

}  // namespace qubix
