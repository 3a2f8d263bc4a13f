#include "support/fakes.h"

#include <cctype>

namespace qubix::test {

unsigned FakeClock::waitUntil(std::initializer_list<int> fds, double deadline) {
  if (beforeWait) beforeWait();
  ++waits;
  deadlines.push_back(deadline);
  double target = deadline;
  // A sleep that watches no descriptor is not ended by input.
  auto next = events_.upper_bound(now);
  if (fds.size() > 0 && next != events_.end() && *next < target) target = *next;
  // Input that came at this very moment may still be unread.
  auto due = events_.lower_bound(now);
  bool input = fds.size() > 0 && due != events_.end() && *due <= deadline;
  if (target > now) {
    now = target;
    idleWaits_ = 0;
  } else if (++idleWaits_ > 100000) {
    throw SpinDetected("the door waits without time passing");
  }
  if (tellsTimeouts && !input) return 0;
  return kAnyReady;  // the fakes have no descriptors: any input may be there
}

std::optional<std::string> FakeConsole::readKey() {
  if (keys_.empty() || keys_.front().first > clock_.now) return std::nullopt;
  std::string key = keys_.front().second;
  keys_.pop_front();
  return key;
}

void FakeConsole::type(const std::string& key, std::optional<double> at) {
  double t = at.value_or(clock_.now);
  clock_.schedule(t);
  keys_.emplace_back(t, key);
}

void FakeConsole::typeEach(const std::string& text, std::optional<double> at) {
  for (char ch : text) type(std::string(1, ch), at);
}

void FakeConsole::typeExtended(int scanCode, std::optional<double> at) {
  type(std::string(1, '\0') + static_cast<char>(scanCode), at);
}

bool FakeLink::openLink(LinkSettings& settings) {
  lastSettings = settings;
  if (settings.port <= 0) return true;
  if (!openResult) return false;
  opened = true;
  settings.terminal = terminal;
  return true;
}

bool FakeLink::onStandardIo(const std::string& device) const {
  std::string word = device;
  for (char& ch : word) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return word == "STDIO" || standardIoTerminals.count(device) > 0;
}

void FakeLink::closeLink() {
  ++closes;
  opened = false;
}

void FakeLink::purgeInput() {
  ++purges;
  while (!bytes_.empty() && bytes_.front().first <= clock_.now) bytes_.pop_front();
}

bool FakeLink::dataWaiting() {
  ++inputQueries;
  return inputBuffered();
}

bool FakeLink::inputBuffered() const { return !bytes_.empty() && bytes_.front().first <= clock_.now; }

std::uint8_t FakeLink::readByte() {
  if (!inputBuffered()) return 0;
  std::uint8_t b = bytes_.front().second;
  bytes_.pop_front();
  return b;
}

void FakeLink::sendString(const std::string& bytes) {
  if (carrierLost(CarrierCheck::Known)) return;
  if (!bytes.empty()) sends.push_back(bytes.size());
  if (onSend) onSend(bytes);
  sent += bytes;
}

bool FakeLink::carrierLost(CarrierCheck check) {
  if (check == CarrierCheck::Ask || (check == CarrierCheck::AskUnlessWaitWakes && !hangUpWakes))
    ++carrierQueries;
  if (carrierDropAt && *carrierDropAt <= clock_.now) carrier = false;
  return !carrier;
}

void FakeLink::receive(const std::string& bytes, std::optional<double> at) {
  double t = at.value_or(clock_.now);
  clock_.schedule(t);
  for (unsigned char ch : bytes) bytes_.emplace_back(t, ch);
}

void FakeLink::dropCarrier(std::optional<double> at) {
  double t = at.value_or(clock_.now);
  clock_.schedule(t);
  carrierDropAt = t;
}

size_t FakeLink::pending() const { return bytes_.size(); }

}  // namespace qubix::test
