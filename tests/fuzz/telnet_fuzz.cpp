// The telnet input filter over any bytes from the caller: the data it gives
// is made of the received bytes in their order and does not depend on where
// the bytes were split; every answer is a whole option reply and answers a
// request; a request for the state an option has is never answered; and
// the door's data sent back through the filter, doubled, comes out as it
// went in.

#include <cstdint>
#include <string>

#include "core/telnet.h"
#include "fuzz/fuzz_support.h"

using namespace qubix;

namespace {

// Each byte of part in whole, in order.
bool inOrderWithin(const std::string& part, const std::string& whole) {
  size_t at = 0;
  for (char ch : part) {
    at = whole.find(ch, at);
    if (at == std::string::npos) return false;
    ++at;
  }
  return true;
}

bool wellFormedReplies(const std::string& replies) {
  if (replies.size() % 3 != 0) return false;
  for (size_t at = 0; at < replies.size(); at += 3) {
    auto verb = static_cast<std::uint8_t>(replies[at + 1]);
    if (static_cast<std::uint8_t>(replies[at]) != telnet::kIac || verb < telnet::kWill)
      return false;
  }
  return true;
}

size_t requestVerbs(const std::string& bytes) {
  size_t count = 0;
  for (char ch : bytes) {
    auto byte = static_cast<std::uint8_t>(ch);
    count += byte >= telnet::kWill && byte <= telnet::kDont;
  }
  return count;
}

// Bytes without telnet commands as the filter gives them: a NUL right after
// a CR is the CR's telnet tail.
std::string withoutNulAfterCr(const std::string& bytes) {
  std::string out;
  bool afterCr = false;
  for (char ch : bytes) {
    if (ch == '\0' && afterCr) {
      afterCr = false;
      continue;
    }
    out += ch;
    afterCr = ch == '\r';
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks where the rest is split in two.
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t split = input.empty() ? 0 : data[0] % (input.size() + 1);

  TelnetFilter whole;
  std::string wholeData, wholeReplies;
  whole.feed(input, wholeData, wholeReplies);

  TelnetFilter parts;
  std::string partData, partReplies;
  parts.feed(std::string_view(input).substr(0, split), partData, partReplies);
  parts.feed(std::string_view(input).substr(split), partData, partReplies);
  FUZZ_CHECK(partData == wholeData && partReplies == wholeReplies);

  FUZZ_CHECK(inOrderWithin(wholeData, input));
  FUZZ_CHECK(wellFormedReplies(wholeReplies));
  FUZZ_CHECK(wholeReplies.size() / 3 <= requestVerbs(input));
  if (input.find('\xff') == std::string::npos) FUZZ_CHECK(wholeData == withoutNulAfterCr(input));
  // Whatever came before, a request for the state an option has (which is
  // also how the other side acknowledges an answer) gets no answer: the
  // two sides cannot answer each other for ever.
  std::string same, ignored, answers;
  // The input may have stopped inside a command or a subnegotiation: a NOP
  // and the end of a subnegotiation bring the filter back to its data first.
  whole.feed(std::string("\x01\xff\xf0\xff\xf1"), ignored, answers);
  answers.clear();
  for (int option = 0; option < 256; ++option) {
    auto o = static_cast<std::uint8_t>(option);
    same += static_cast<char>(telnet::kIac);
    same += static_cast<char>(whole.localOn(o) ? telnet::kDo : telnet::kDont);
    same += static_cast<char>(o);
    same += static_cast<char>(telnet::kIac);
    same += static_cast<char>(whole.remoteOn(o) ? telnet::kWill : telnet::kWont);
    same += static_cast<char>(o);
  }
  whole.feed(same, ignored, answers);
  FUZZ_CHECK(answers.empty());

  TelnetFilter echo;
  std::string echoed, echoReplies;
  echo.feed(doubleIac(wholeData), echoed, echoReplies);
  FUZZ_CHECK(echoed == withoutNulAfterCr(wholeData) && echoReplies.empty());
  return 0;
}
