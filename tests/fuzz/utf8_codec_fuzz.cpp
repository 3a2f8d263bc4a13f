// The caller's UTF-8 line fed with any bytes, in pieces cut anywhere: typed
// ASCII (and so every escape sequence) reaches the door whole and in order,
// pieces decode as the whole stream does, the door's bytes go out as
// well-formed UTF-8 outside escape sequences, and typed back they are the
// door's bytes again but for the glyphs of control bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "core/utf8_codec.h"
#include "fuzz/fuzz_support.h"

using namespace qubix;

namespace {

// The stream cut before each position named by the cut bytes.
std::vector<std::string> pieces(const std::string& stream, const std::string& cuts) {
  std::vector<std::string> out;
  size_t from = 0;
  for (unsigned char cut : cuts) {
    size_t at = from + cut % 8;
    if (at > stream.size()) break;
    out.push_back(stream.substr(from, at - from));
    from = at;
  }
  out.push_back(stream.substr(from));
  return out;
}

bool wellFormedUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    auto lead = static_cast<unsigned char>(text[i]);
    size_t length = lead < 0x80 ? 1 : (lead >= 0xC2 && lead <= 0xDF) ? 2 : (lead >= 0xE0 && lead <= 0xEF) ? 3
                    : (lead >= 0xF0 && lead <= 0xF4) ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

std::string asciiOf(const std::string& bytes) {
  std::string out;
  for (char c : bytes)
    if (static_cast<unsigned char>(c) < 0x80) out += c;
  return out;
}

bool glyphOfControl(unsigned char ch) {
  return (ch < 32 && ch != 0 && ch != 7 && ch != 8 && ch != 9 && ch != 10 && ch != 13 && ch != 27) ||
         ch == 127;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> parts = fuzz::splitInput(data, size, 2);
  const std::string& stream = parts[0];
  const std::string& cuts = parts[1];

  Utf8Decoder whole;
  std::string typed = whole.decode(stream);
  Utf8Decoder split;
  std::string typedInPieces;
  for (const std::string& piece : pieces(stream, cuts)) typedInPieces += split.decode(piece);
  FUZZ_CHECK(typedInPieces == typed);
  FUZZ_CHECK(asciiOf(typed) == asciiOf(stream));
  FUZZ_CHECK(split.partial() == whole.partial());

  Utf8Encoder encoder;
  std::string sent = encoder.encode(stream);
  Utf8Encoder splitEncoder;
  std::string sentInPieces;
  for (const std::string& piece : pieces(stream, cuts)) sentInPieces += splitEncoder.encode(piece);
  FUZZ_CHECK(sentInPieces == sent);
  if (stream.find('\x1b') == std::string::npos) {
    FUZZ_CHECK(wellFormedUtf8(sent));
    std::string expected;
    for (char c : stream)
      if (!glyphOfControl(static_cast<unsigned char>(c))) expected += c;
    Utf8Decoder back;
    FUZZ_CHECK(back.decode(sent) == expected);
  }
  return 0;
}
