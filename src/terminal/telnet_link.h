#pragma once
// The caller's line with telnet on it, when the session link says so: the
// caller's telnet commands never reach the door, the answers they call for
// go back at once, and every byte 255 the door sends goes out doubled.
// Otherwise each operation is the line's own.

#include <cstddef>
#include <string>

#include "core/telnet.h"
#include "platform/link.h"

namespace qubix {

class TelnetLink : public LinkOver {
 public:
  explicit TelnetLink(Link& line) : LinkOver(line) {}

  // Telnet is on while a link opened with settings.telnet is open.
  bool openLink(LinkSettings& settings) override;
  void closeLink() override;
  // The commands among what is dropped are still obeyed, so a subnegotiation
  // cut by the purge does not swallow the keys after it.
  void purgeInput() override;
  bool dataWaiting() override;
  bool inputBuffered() const override { return dataHead_ < data_.size() || line_.inputBuffered(); }
  std::uint8_t readByte() override;
  void sendString(const std::string& bytes) override;
  void setAbortMode(int mode) override;

  bool telnet() const { return telnet_; }

  // Received bytes taken through the filter in one go at most: a caller who
  // sends nothing but commands cannot hold the door in one call.
  static constexpr std::size_t kFilterLimit = 1 << 20;

 private:
  // Takes received bytes through the filter until a data byte comes out or
  // the line has none; sends the answers.
  void fill(std::size_t limit);

  bool telnet_ = false;
  int abortMode_ = 0;
  TelnetFilter filter_;
  std::string data_;        // filtered, not yet read, from dataHead_ on
  std::size_t dataHead_ = 0;
};

}  // namespace qubix
