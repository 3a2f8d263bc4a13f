#include "platform/dir_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <strings.h>

namespace qubix {
namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path) {
  throw FileError(what + " " + path + ": " + std::strerror(errno));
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

DirFiles::DirFiles(std::string folder) : folder_(std::move(folder)) {
  if (folder_.empty()) folder_ = ".";
}

std::string DirFiles::resolve(const std::string& name) const {
  checkName(name);
  std::string path = folder_ + "/" + name;
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) return path;
  DIR* dir = ::opendir(folder_.c_str());
  if (!dir) return path;
  std::string found;
  while (dirent* entry = ::readdir(dir)) {
    if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = folder_ + "/" + entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found.empty() ? path : found;
}

bool DirFiles::exists(const std::string& name) {
  std::string path;
  try {
    path = resolve(name);
  } catch (const FileError&) {
    return false;
  }
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

std::optional<std::string> DirFiles::readFile(const std::string& name) {
  std::string path = resolve(name);
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT) return std::nullopt;
    fail("Cannot open", path);
  }
  std::string data;
  char buf[65536];
  for (;;) {
    ssize_t got = ::read(fd.get(), buf, sizeof buf);
    if (got < 0) {
      if (errno == EINTR) continue;
      fail("Cannot read", path);
    }
    if (got == 0) break;
    data.append(buf, static_cast<size_t>(got));
  }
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
  return DirFiles(folder).readFile(last);
}

void DirFiles::writeFile(const std::string& name, const std::string& bytes) {
  std::string path = resolve(name);
  std::string temp = path + ".new" + std::to_string(::getpid());
  {
    Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0664));
    if (fd.get() < 0) fail("Cannot create", temp);
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t put = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
      if (put < 0) {
        if (errno == EINTR) continue;
        int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        fail("Cannot write", temp);
      }
      done += static_cast<size_t>(put);
    }
    if (::fsync(fd.get()) != 0 && errno != EINVAL) fail("Cannot write", temp);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    fail("Cannot replace", path);
  }
}

std::string DirFiles::readRecord(const std::string& name, long n, int len, bool create) {
  std::string path = resolve(name);
  int raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // Opening a missing record file creates it empty, unless the caller only
  // reads data that must already be there.
  if (raw < 0 && errno == ENOENT && create)
    raw = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0664);
  Fd fd(raw);
  if (fd.get() < 0) fail("Cannot open", path);
  std::string record(static_cast<size_t>(len), '\0');
  if (n < 1) return record;
  off_t offset = static_cast<off_t>(n - 1) * len;
  size_t done = 0;
  while (done < record.size()) {
    ssize_t got = ::pread(fd.get(), record.data() + done, record.size() - done,
                          offset + static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      fail("Cannot read", path);
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return record;
}

void DirFiles::writeRecord(const std::string& name, long n, const std::string& bytes) {
  std::string path = resolve(name);
  if (n < 1) throw FileError("Bad record number in " + path);
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0664));
  if (fd.get() < 0) fail("Cannot open", path);
  off_t offset = static_cast<off_t>(n - 1) * static_cast<off_t>(bytes.size());
  for (;;) {
    ssize_t put = ::pwrite(fd.get(), bytes.data(), bytes.size(), offset);
    if (put < 0 && errno == EINTR) continue;
    if (put != static_cast<ssize_t>(bytes.size())) fail("Cannot write", path);
    break;
  }
}

long DirFiles::recordCount(const std::string& name, int len) {
  std::string path = resolve(name);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return 0;
    fail("Cannot examine", path);
  }
  // A directory or a device of that name holds no records; counting its
  // size would send the door reading it.
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    fail("Cannot read", path);
  }
  return static_cast<long>((st.st_size + len - 1) / len);
}

std::unique_ptr<FileLock> DirFiles::lock(const std::string& name) {
  // Text files are replaced by rename, so the lock lives on a companion file
  // that is never replaced. Open-file-description locks are used: the kernel
  // drops them when the holder dies, and closing another descriptor of the
  // same file does not.
  std::string upper;
  for (char ch : name) upper += static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
  checkName(upper);
  std::string path = folder_ + "/." + upper + ".lock";
  Fd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0664));
  if (fd.get() < 0) fail("Cannot lock", path);
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 1;
  while (::fcntl(fd.get(), F_OFD_SETLKW, &fl) != 0) {
    if (errno != EINTR) fail("Cannot lock", path);
  }
  return std::make_unique<OfdLock>(fd.release());
}

}  // namespace qubix
