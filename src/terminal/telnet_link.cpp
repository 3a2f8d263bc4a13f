#include "terminal/telnet_link.h"

#include "platform/hot.h"

namespace qubix {

bool TelnetLink::openLink(LinkSettings& settings) {
  telnet_ = false;
  filter_ = TelnetFilter{};
  data_.clear();
  dataHead_ = 0;
  abortMode_ = 0;
  bool opened = line_.openLink(settings);
  telnet_ = opened && settings.telnet && settings.port > 0;
  return opened;
}

void TelnetLink::closeLink() {
  line_.closeLink();
  telnet_ = false;
  data_.clear();
  dataHead_ = 0;
}

void TelnetLink::setAbortMode(int mode) {
  abortMode_ = mode;
  line_.setAbortMode(mode);
}

void TelnetLink::fill(std::size_t limit) {
  if (dataHead_ < data_.size()) return;
  data_.clear();
  dataHead_ = 0;
  std::string replies;
  for (std::size_t taken = 0; data_.empty() && taken < limit && line_.dataWaiting(); ++taken)
    filter_.feed(line_.readByte(), data_, replies);
  if (!replies.empty()) line_.sendString(replies);
}

void TelnetLink::purgeInput() {
  if (!telnet_) {
    line_.purgeInput();
    return;
  }
  data_.clear();
  dataHead_ = 0;
  std::string dropped, replies;
  for (std::size_t taken = 0; taken < kFilterLimit && line_.dataWaiting(); ++taken) {
    filter_.feed(line_.readByte(), dropped, replies);
    dropped.clear();
  }
  if (!replies.empty()) line_.sendString(replies);
}

QUBIX_HOT bool TelnetLink::dataWaiting() {
  if (!telnet_) return line_.dataWaiting();
  if (abortMode_ == 2 && line_.carrierLost(CarrierCheck::Known)) return false;
  fill(kFilterLimit);
  return dataHead_ < data_.size();
}

std::uint8_t TelnetLink::readByte() {
  if (!telnet_) return line_.readByte();
  if (!dataWaiting()) return 0;
  auto byte = static_cast<std::uint8_t>(data_[dataHead_++]);
  if (dataHead_ == data_.size()) {
    data_.clear();
    dataHead_ = 0;
  }
  return byte;
}

void TelnetLink::sendString(const std::string& bytes) {
  line_.sendString(telnet_ ? doubleIac(bytes) : bytes);
}

}  // namespace qubix
