#include "platform/dir_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <optional>
#include <thread>

#include "platform/ascii.h"

namespace qubix {
namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path) {
  throw FileError(what + " " + path + ": " + std::strerror(errno));
}

// A FIFO, a device, a folder or a socket under a data file's name: opening or
// reading it could wait for ever or never end, so it is refused.
[[noreturn]] void notRegular(const std::string& path) {
  throw FileError("Not a regular file: " + path);
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Names come from the door's own constants and from the zone-set list; a
// name that could leave the folder is refused.
void checkName(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == ".." ||
      name.find('\0') != std::string::npos)
    throw FileError("Bad file name: " + name);
}

std::string dirName(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// The hidden lock file beside a record file: ".NAME.lock". Appended piece by
// piece: GCC 12 takes "." + std::string(...) for an overlapping copy when
// optimising.
std::string lockName(const std::string& name) {
  std::string lock(".");
  lock += upperCase(name);
  lock += ".lock";
  return lock;
}

// The entry of folder whose name equals name ignoring ASCII case; the path
// under name's own spelling when it exists or nothing matches.
std::string matchName(const std::string& folder, const std::string& name) {
  std::string path = join(folder, name);
  struct stat st;
  if (name.empty() || ::lstat(path.c_str(), &st) == 0) return path;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return path;
  std::string found;
  while (dirent* entry = ::readdir(dir)) {
    if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = join(folder, entry->d_name);
      break;
    }
  }
  ::closedir(dir);
  return found.empty() ? path : found;
}

// Tries attempt until it succeeds, sleeping a little longer each turn (a lock
// is held only for a file operation, so waits are short). Once the run is
// being ended it tries for a short grace more, then gives up.
void waitFor(const std::function<bool()>& ending, const std::function<bool()>& attempt,
             const std::string& what) {
  using Steady = std::chrono::steady_clock;
  auto pause = std::chrono::milliseconds(1);
  std::optional<Steady::time_point> giveUp;
  while (!attempt()) {
    if (ending && ending()) {
      Steady::time_point now = Steady::now();
      if (!giveUp)
        giveUp = now + std::chrono::duration_cast<Steady::duration>(
                           std::chrono::duration<double>(DirFiles::kLockGrace));
      else if (now >= *giveUp)
        throw LockWaitEnded("Gave up waiting for " + what);
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::duration<double>(Files::kLongestLockPoll)));
  }
}

// Opens a data file without ever waiting in open: nothing but a regular file
// is opened at all (a device may act on being opened), and one that turns
// into something else between the look and the open is refused all the same.
// -1 with errno set when it cannot be opened.
int openData(const std::string& path, int flags, mode_t mode, struct stat& st,
             const std::function<bool()>& ending) {
  if (::stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) notRegular(path);
  } else if (errno != ENOENT) {
    return -1;
  }
  int fd = -1;
  // A file under a lease (a file server's lock) answers EWOULDBLOCK to a
  // non-blocking open until the lease is given up.
  waitFor(
      ending,
      [&] {
        fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
        return fd >= 0 || (errno != EWOULDBLOCK && errno != EINTR);
      },
      path);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0) {
    int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    notRegular(path);
  }
  return fd;
}

std::string hostTag() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) name[0] = '\0';
  std::string tag;
  for (const char* p = name; *p && tag.size() < 64; ++p) {
    bool plain = (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9');
    tag += plain ? *p : '_';
  }
  return tag.empty() ? "host" : tag;
}

class OfdLock : public FileLock {
 public:
  explicit OfdLock(int fd) : fd_(fd) {}
  ~OfdLock() override { ::close(fd_); }  // closing the description drops the lock

 private:
  int fd_;
};

}  // namespace

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char ch : text) {
    if (ch == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += ch;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

DirFiles::DirFiles(std::string folder, std::function<bool()> ending)
    : folder_(std::move(folder)), ending_(std::move(ending)), host_(hostTag()) {
  // Appended, not assigned: GCC 12 takes the assignment of "." for an
  // overlapping copy when optimising.
  if (folder_.empty()) folder_ += '.';
}

std::string DirFiles::resolve(const std::string& name) const {
  checkName(name);
  return matchName(folder_, name);
}

std::string DirFiles::target(const std::string& name) const {
  std::string path = resolve(name);
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) fail("Cannot examine", path);
      std::string matched = matchName(dirName(path), baseName(path));
      if (matched == path) return path;
      path = matched;
      continue;
    }
    if (!S_ISLNK(st.st_mode)) return path;
    char buf[PATH_MAX];
    ssize_t len = ::readlink(path.c_str(), buf, sizeof buf);
    if (len < 0) fail("Cannot follow", path);
    if (static_cast<size_t>(len) >= sizeof buf) {
      errno = ENAMETOOLONG;
      fail("Cannot follow", path);
    }
    std::string link(buf, static_cast<size_t>(len));
    if (link.empty()) {
      errno = ENOENT;
      fail("Cannot follow", path);
    }
    path = link[0] == '/' ? link : join(dirName(path), link);
  }
  errno = ELOOP;
  fail("Cannot follow", path);
}

std::string DirFiles::temporaryName(const std::string& fileName) const {
  return "." + fileName + ".tmp-" + host_ + "-" + std::to_string(::getpid());
}

void DirFiles::clearStale(const std::string& folder) const {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const std::string mark = ".tmp-" + host_ + "-";
  std::vector<std::string> stale;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    size_t at = name.rfind(mark);
    if (name.size() < 2 || name[0] != '.' || at == std::string::npos || at < 2) continue;
    std::string digits = name.substr(at + mark.size());
    if (digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    long pid = std::stol(digits);
    if (pid <= 0) continue;
    // This process writes one file at a time, so a file of its own here is
    // left from a process that had its number before. A process that exists
    // (even one not ours to signal) may be a live node: its file stays.
    bool gone = pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
    if (gone || pid == ::getpid()) stale.push_back(join(folder, name));
  }
  ::closedir(dir);
  for (const std::string& path : stale) ::unlink(path.c_str());
}

bool DirFiles::exists(const std::string& name) {
  try {
    std::string path = target(name);
    struct stat st;
    int fd = openData(path, O_RDONLY, 0, st, ending_);
    if (fd < 0) return false;
    ::close(fd);
    return true;
  } catch (const FileError&) {
    return false;
  }
}

std::optional<std::string> DirFiles::readFile(const std::string& name) {
  std::string path = target(name);
  struct stat st;
  Fd fd(openData(path, O_RDONLY, 0, st, ending_));
  if (fd.get() < 0) {
    if (errno == ENOENT) return std::nullopt;
    fail("Cannot open", path);
  }
  // Never more than the file held when opened: a file that another node
  // writes meanwhile cannot make the read go on.
  if (st.st_size > kMostBytes) throw FileError("Too large: " + path);
  std::string data(static_cast<size_t>(st.st_size), '\0');
  size_t done = 0;
  while (done < data.size()) {
    ssize_t got = ::read(fd.get(), data.data() + done, data.size() - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      fail("Cannot read", path);
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  data.resize(done);
  return data;
}

std::optional<std::string> DirFiles::readPath(const std::string& path) {
  if (path.empty()) return std::nullopt;
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return readFile(path);
  std::string folder = path.substr(0, slash + 1);
  if (folder[0] != '/') folder = folder_ + "/" + folder;
  std::string last = path.substr(slash + 1);
  if (last.empty() || last == "." || last == "..") return std::nullopt;
  return DirFiles(folder, ending_).readFile(last);
}

void DirFiles::writeFile(const std::string& name, const std::string& bytes) {
  // Through a symbolic link the target is replaced, in its own folder (a
  // rename across folders would fail, and one over the link would cut the
  // share).
  std::string path = target(name);
  struct stat old;
  bool replacing = ::lstat(path.c_str(), &old) == 0;
  if (!replacing && errno != ENOENT) fail("Cannot examine", path);
  if (replacing && !S_ISREG(old.st_mode)) notRegular(path);
  std::string folder = dirName(path);
  clearStale(folder);
  std::string temp = join(folder, temporaryName(baseName(path)));
  if (::unlink(temp.c_str()) != 0 && errno != ENOENT) fail("Cannot replace", temp);
  Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0664));
  if (fd.get() < 0) fail("Cannot create", temp);
  auto failRemoving = [&](const char* what, const std::string& named) {
    int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    fail(what, named);
  };
  if (replacing) {
    // The group first: changing it may clear the set-group bit of the mode.
    [[maybe_unused]] int ignored = ::fchown(fd.get(), static_cast<uid_t>(-1), old.st_gid);
    if (::fchmod(fd.get(), old.st_mode & 07777) != 0) failRemoving("Cannot write", temp);
  }
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      failRemoving("Cannot write", temp);
    }
    done += static_cast<size_t>(put);
  }
  if (::fsync(fd.get()) != 0 && errno != EINVAL) failRemoving("Cannot write", temp);
  if (::close(fd.release()) != 0 && errno != EINTR) failRemoving("Cannot write", temp);
  if (::rename(temp.c_str(), path.c_str()) != 0) failRemoving("Cannot replace", path);
}

namespace {

// Opens a record file for reading; a missing one is created empty when
// create is set (unless the caller only reads data that must already be
// there).
int openRecords(const std::string& path, bool create, struct stat& st,
                const std::function<bool()>& ending) {
  int raw = openData(path, O_RDONLY, 0, st, ending);
  if (raw < 0 && errno == ENOENT && create) raw = openData(path, O_RDWR | O_CREAT, 0664, st, ending);
  if (raw < 0) fail("Cannot open", path);
  return raw;
}

// Fills bytes from offset on; the count read (less at the end of the file).
size_t readAt(int fd, std::string& bytes, off_t offset, const std::string& path) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t got = ::pread(fd, bytes.data() + done, bytes.size() - done,
                          offset + static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      fail("Cannot read", path);
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

void writeAt(const std::string& path, off_t offset, const std::string& bytes,
             const std::function<bool()>& ending) {
  struct stat st;
  Fd fd(openData(path, O_WRONLY | O_CREAT, 0664, st, ending));
  if (fd.get() < 0) fail("Cannot open", path);
  for (;;) {
    ssize_t put = ::pwrite(fd.get(), bytes.data(), bytes.size(), offset);
    if (put < 0 && errno == EINTR) continue;
    if (put != static_cast<ssize_t>(bytes.size())) fail("Cannot write", path);
    break;
  }
}

}  // namespace

std::string DirFiles::readRecord(const std::string& name, long n, int len, bool create) {
  std::string path = target(name);
  struct stat st;
  Fd fd(openRecords(path, create, st, ending_));
  std::string record(static_cast<size_t>(len), '\0');
  if (n < 1) return record;
  readAt(fd.get(), record, static_cast<off_t>(n - 1) * len, path);
  return record;
}

std::string DirFiles::readRecords(const std::string& name, long first, long count, int len,
                                  bool create) {
  std::string path = target(name);
  struct stat st;
  Fd fd(openRecords(path, create, st, ending_));
  if (first < 1 || count < 1 || len < 1) return "";
  off_t offset = static_cast<off_t>(first - 1) * len;
  // Never more than the file held when opened, so a piece of a large file
  // costs only its own bytes.
  if (offset >= st.st_size) return "";
  off_t wanted = std::min<off_t>(static_cast<off_t>(count) * len, st.st_size - offset);
  std::string bytes(static_cast<size_t>(wanted), '\0');
  bytes.resize(readAt(fd.get(), bytes, offset, path));
  return bytes;
}

void DirFiles::writeRecord(const std::string& name, long n, const std::string& bytes) {
  std::string path = target(name);
  if (n < 1) throw FileError("Bad record number in " + path);
  writeAt(path, static_cast<off_t>(n - 1) * static_cast<off_t>(bytes.size()), bytes, ending_);
}

void DirFiles::writeRecords(const std::string& name, long first, int len,
                            const std::string& bytes) {
  std::string path = target(name);
  if (first < 1 || len < 1) throw FileError("Bad record number in " + path);
  writeAt(path, static_cast<off_t>(first - 1) * len, bytes, ending_);
}

long DirFiles::recordCount(const std::string& name, int len) {
  std::string path = target(name);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return 0;
    fail("Cannot examine", path);
  }
  // A directory or a device of that name holds no records; counting its
  // size would send the door reading it.
  if (!S_ISREG(st.st_mode)) notRegular(path);
  return static_cast<long>((st.st_size + len - 1) / len);
}

std::unique_ptr<FileLock> DirFiles::lock(const std::string& name) {
  // Text files are replaced by rename, so the lock lives on a companion file
  // that is never replaced, beside the file itself: a file shared between
  // door folders by a symbolic link has one lock for all of them. A target
  // in a folder where the door may not write is never changed by it; its lock
  // then stays in the door folder. Open-file-description locks are used: the
  // kernel drops them when the holder dies, and closing another descriptor
  // of the same file does not.
  checkName(upperCase(name));
  std::string file = target(name);
  std::string path = join(dirName(file), lockName(baseName(file)));
  const int flags = O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int raw = ::open(path.c_str(), flags, 0664);
  if (raw < 0 && (errno == EACCES || errno == EROFS || errno == EPERM) &&
      dirName(file) != folder_) {
    path = join(folder_, lockName(name));
    raw = ::open(path.c_str(), flags, 0664);
  }
  Fd fd(raw);
  if (fd.get() < 0) fail("Cannot lock", path);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) fail("Cannot lock", path);
  if (!S_ISREG(st.st_mode)) notRegular(path);
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 1;
  // Tried without blocking: a blocked fcntl would be restarted after every
  // signal, and the door must end soon after SIGTERM or SIGHUP.
  waitFor(
      ending_,
      [&] {
        if (::fcntl(fd.get(), F_OFD_SETLK, &fl) == 0) return true;
        if (errno == EAGAIN || errno == EACCES || errno == EINTR) return false;
        fail("Cannot lock", path);
      },
      path);
  return std::make_unique<OfdLock>(fd.release());
}

}  // namespace qubix
