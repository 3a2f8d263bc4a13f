#pragma once
// Telnet on the caller's socket (RFC 854, with the option rules of RFC 1143).
// Pure: received bytes go in, the caller's data bytes and the answers the
// door owes the other side come out; output is escaped by doubleIac.
//
// The BBS negotiated the connection before it handed it over: binary both
// ways, the server echoes, go-ahead suppressed both ways. Those stay on and
// are never offered again; a request for them is answered as for an option
// that is on (nothing), any other option is refused (DO x: WONT x; WILL x:
// DONT x), and a refusal or a request to turn off an option that is off is
// never answered, so two sides can never answer each other for ever.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qubix {

namespace telnet {
constexpr std::uint8_t kIac = 255;
constexpr std::uint8_t kDont = 254;
constexpr std::uint8_t kDo = 253;
constexpr std::uint8_t kWont = 252;
constexpr std::uint8_t kWill = 251;
constexpr std::uint8_t kSb = 250;  // subnegotiation begins
constexpr std::uint8_t kGa = 249;
constexpr std::uint8_t kAyt = 246;
constexpr std::uint8_t kIp = 244;
constexpr std::uint8_t kBrk = 243;
constexpr std::uint8_t kNop = 241;
constexpr std::uint8_t kSe = 240;  // subnegotiation ends

constexpr std::uint8_t kBinary = 0;
constexpr std::uint8_t kEcho = 1;
constexpr std::uint8_t kSuppressGoAhead = 3;
constexpr std::uint8_t kTerminalType = 24;
constexpr std::uint8_t kWindowSize = 31;
}  // namespace telnet

class TelnetFilter {
 public:
  TelnetFilter();

  // Takes one received byte: appends what it gives to the caller's data
  // and to the answers to send back.
  void feed(std::uint8_t byte, std::string& data, std::string& replies);
  // The same for a run of bytes.
  void feed(std::string_view bytes, std::string& data, std::string& replies);

  // Whether an option is on for the door's side (WILL) and the caller's (DO).
  bool localOn(std::uint8_t option) const { return local_.on[option]; }
  bool remoteOn(std::uint8_t option) const { return remote_.on[option]; }

 private:
  enum class State { Data, Command, Option, Sub, SubCommand };
  struct Side {
    std::array<bool, 256> on{};
    std::array<bool, 256> taken{};  // the door agrees to have it on
  };
  void command(std::uint8_t byte);
  void negotiate(std::uint8_t option, std::string& replies);
  static void request(Side& side, std::uint8_t option, bool enable, std::uint8_t yes,
                      std::uint8_t no, std::string& replies);

  State state_ = State::Data;
  std::uint8_t verb_ = 0;   // WILL, WONT, DO or DONT awaiting its option
  bool afterCr_ = false;    // the last data byte was CR
  Side local_, remote_;
};

// The bytes as telnet sends them: every 255 doubled.
std::string doubleIac(std::string_view bytes);

}  // namespace qubix
