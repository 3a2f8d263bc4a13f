#pragma once
// The caller's line as the door sees it: any link, turned to UTF-8 when the
// node configuration says the caller's terminal speaks it. The door goes on
// sending and reading code page 437; only the bytes on the line change. The
// local display never passes here, so the sysop's view stays as it is.

#include <string>

#include "core/utf8_codec.h"
#include "platform/link.h"

namespace qubix {

class Utf8Link : public LinkOver {
 public:
  explicit Utf8Link(Link& line) : LinkOver(line) {}

  // settings.utf8 decides the line's character set until the next open.
  bool openLink(LinkSettings& settings) override;
  void closeLink() override;
  void purgeInput() override;
  bool dataWaiting() override;
  bool inputBuffered() const override {
    return decodedHead_ < decoded_.size() || line_.inputBuffered();
  }
  std::uint8_t readByte() override;
  void sendString(const std::string& bytes) override;

  bool utf8() const { return utf8_; }

 private:
  void restart();

  bool utf8_ = false;
  Utf8Encoder encoder_;
  Utf8Decoder decoder_;
  std::string decoded_;  // typed characters as code page 437, not yet read
  std::size_t decodedHead_ = 0;
};

}  // namespace qubix
