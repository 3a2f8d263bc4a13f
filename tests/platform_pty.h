#pragma once
// A pseudo-terminal for the machine layer's tests: the test holds the master
// (the caller's side or the sysop's terminal), the code under test the slave.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace qubix::test {

class Pty {
 public:
  Pty() {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
      throw std::runtime_error("openpty failed");
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    char* name = ::ttyname(slave_);
    if (!name) throw std::runtime_error("ttyname failed");
    path_ = name;
  }
  ~Pty() {
    stopDrain();
    closeMaster();
    if (slave_ >= 0) ::close(slave_);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  int master() const { return master_; }
  int slave() const { return slave_; }
  const std::string& path() const { return path_; }

  void closeMaster() {
    stopDrain();
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }
  void closeSlave() {
    if (slave_ >= 0) ::close(slave_);
    slave_ = -1;
  }

  // Bytes typed on the master side.
  void type(const std::string& bytes) const {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t put = ::write(master_, bytes.data() + done, bytes.size() - done);
      if (put <= 0) throw std::runtime_error("write to the pty master failed");
      done += static_cast<size_t>(put);
    }
  }

  // Reads what has arrived at the master, waiting up to the timeout for at
  // least want bytes.
  std::string readMaster(size_t want, int timeoutMs = 60000) const {
    std::string got;
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (got.size() < want) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      giveUp - std::chrono::steady_clock::now())
                      .count();
      if (left <= 0) break;
      pollfd fd{master_, POLLIN, 0};
      if (::poll(&fd, 1, static_cast<int>(left)) <= 0) break;
      char buf[4096];
      ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }

  // Reads the master side in the background, so that a writer on the slave
  // never blocks on a full line.
  void startDrain() {
    draining_ = true;
    drain_ = std::thread([this] {
      while (draining_) {
        pollfd fd{master_, POLLIN, 0};
        if (::poll(&fd, 1, 20) <= 0) continue;
        char buf[4096];
        ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) return;
        std::lock_guard<std::mutex> hold(mutex_);
        drained_.append(buf, static_cast<size_t>(n));
      }
    });
  }
  void stopDrain() {
    if (!drain_.joinable()) return;
    draining_ = false;
    drain_.join();
  }
  std::string drained() {
    std::lock_guard<std::mutex> hold(mutex_);
    return drained_;
  }
  // Everything written on the slave side so far, the drain going on after:
  // once a writer has ended, or its write has returned, all it wrote is in.
  std::string drainedAll() {
    bool wasDraining = drain_.joinable();
    stopDrain();
    std::string rest = readPending();
    {
      std::lock_guard<std::mutex> hold(mutex_);
      drained_ += rest;
    }
    if (wasDraining) startDrain();
    return drained();
  }
  // What the master can read now, without waiting. A read that finds nothing
  // takes in first what the kernel still holds on its way to the master,
  // which a poll does not.
  std::string readPending() const {
    std::string got;
    int flags = ::fcntl(master_, F_GETFL);
    ::fcntl(master_, F_SETFL, flags | O_NONBLOCK);
    char buf[4096];
    ssize_t n;
    while ((n = ::read(master_, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
      if (n > 0) got.append(buf, static_cast<size_t>(n));
    ::fcntl(master_, F_SETFL, flags);
    return got;
  }
  // Waits until the drained output contains text.
  bool drainedContains(const std::string& text, int timeoutMs = 60000) {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < giveUp) {
      if (drained().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return drained().find(text) != std::string::npos;
  }

 private:
  int master_ = -1, slave_ = -1;
  std::string path_;
  std::thread drain_;
  std::atomic<bool> draining_{false};
  std::mutex mutex_;
  std::string drained_;
};

// Terminal modes compared field by field.
inline bool sameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         ::cfgetispeed(&a) == ::cfgetispeed(&b) && ::cfgetospeed(&a) == ::cfgetospeed(&b);
}

inline termios modesOf(int fd) {
  termios t{};
  if (::tcgetattr(fd, &t) != 0) throw std::runtime_error("tcgetattr failed");
  return t;
}

}  // namespace qubix::test
