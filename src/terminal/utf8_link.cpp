#include "terminal/utf8_link.h"

#include "platform/hot.h"

namespace qubix {

void Utf8Link::restart() {
  encoder_.reset();
  decoder_.reset();
  decoded_.clear();
  decodedHead_ = 0;
}

bool Utf8Link::openLink(LinkSettings& settings) {
  restart();
  utf8_ = settings.utf8;
  return line_.openLink(settings);
}

void Utf8Link::closeLink() {
  line_.closeLink();
  restart();
}

void Utf8Link::purgeInput() {
  line_.purgeInput();
  decoder_.reset();
  decoded_.clear();
  decodedHead_ = 0;
}

QUBIX_HOT bool Utf8Link::dataWaiting() {
  if (!utf8_) return line_.dataWaiting();
  // Takes the line's bytes until one whole character is there: the bytes of
  // a character that has not fully arrived stay with the decoder, and the
  // wait for input sleeps on the line until the rest comes.
  while (decodedHead_ == decoded_.size() && line_.dataWaiting()) {
    char byte = static_cast<char>(line_.readByte());
    decoded_ = decoder_.decode(std::string_view(&byte, 1));
    decodedHead_ = 0;
  }
  return decodedHead_ < decoded_.size();
}

std::uint8_t Utf8Link::readByte() {
  if (!utf8_) return line_.readByte();
  if (!dataWaiting()) return 0;
  return static_cast<std::uint8_t>(decoded_[decodedHead_++]);
}

void Utf8Link::sendString(const std::string& bytes) {
  line_.sendString(utf8_ ? encoder_.encode(bytes) : bytes);
}

}  // namespace qubix
