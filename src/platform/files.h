#pragma once
// The door folder: text files, record files and advisory locks, with names
// matched without regard to ASCII case.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qubix {

// A failing file operation. The run takes the error path on it.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A wait for a lock that another node holds, given up because the run is
// being ended (a signal came): nothing was changed, and the run ends as the
// signal asks rather than through the error path.
class LockWaitEnded : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Held while a shared file is read, changed and written; released when
// destroyed. Never held across a key wait.
class FileLock {
 public:
  virtual ~FileLock() = default;
};

class Files {
 public:
  // The longest a wait for another node's lock sleeps between two tries: a
  // holder that gives the lock up for longer lets every waiting node in.
  static constexpr double kLongestLockPoll = 0.025;
  virtual ~Files() = default;
  // A regular file of that name exists and can be opened for reading.
  virtual bool exists(const std::string& name) = 0;
  // The whole file, or nullopt when it does not exist. FileError on a read
  // error, and for anything that is not a regular file (a folder, a FIFO, a
  // device): every operation refuses those without waiting on them.
  virtual std::optional<std::string> readFile(const std::string& name) = 0;
  // A file named by a path as the sysop wrote it in the node configuration
  // (the drop file): absolute, or relative to the door folder, its last part
  // matched without regard to case. nullopt when missing; FileError on a read
  // error.
  virtual std::optional<std::string> readPath(const std::string& path) = 0;
  // Replaces the file whole: a new file renamed over the old one. A symbolic
  // link stays: its target is replaced, in the target's folder, keeping its
  // mode.
  virtual void writeFile(const std::string& name, const std::string& bytes) = 0;
  // Record n (from 1) of length len; zero bytes at or past the end, a short
  // last record completed with zero bytes. A missing file is created empty
  // when create is set, else FileError.
  virtual std::string readRecord(const std::string& name, long n, int len,
                                 bool create = true) = 0;
  // Writes record n with one write call, creating the file when missing.
  virtual void writeRecord(const std::string& name, long n,
                           const std::string& bytes) = 0;
  // Number of whole or partial records of length len; 0 for a missing file.
  virtual long recordCount(const std::string& name, int len) = 0;
  // Up to count records of length len from record first (from 1), as the
  // file holds them: fewer at the end, a short last record as it is, "" at or
  // past the end. A missing file is created empty when create is set, else
  // FileError. The default reads them one by one.
  virtual std::string readRecords(const std::string& name, long first, long count, int len,
                                  bool create = true) {
    long total = create ? (readRecord(name, 1, len, true), recordCount(name, len))
                        : recordCount(name, len);
    std::string bytes;
    for (long n = first; n >= 1 && n < first + count && n <= total; ++n)
      bytes += readRecord(name, n, len, false);
    return bytes;
  }
  // Writes bytes, whole records of length len, from record first on with one
  // write call, creating the file when missing. The default writes them one
  // by one.
  virtual void writeRecords(const std::string& name, long first, int len,
                            const std::string& bytes) {
    for (size_t at = 0; at < bytes.size(); at += static_cast<size_t>(len))
      writeRecord(name, first + static_cast<long>(at / static_cast<size_t>(len)),
                  bytes.substr(at, static_cast<size_t>(len)));
  }
  // An exclusive advisory lock for a read-modify-write of that file. Waits
  // while another node holds it; LockWaitEnded when the run is being ended.
  virtual std::unique_ptr<FileLock> lock(const std::string& name) = 0;
};

// Splits text into lines at CR LF or a lone LF; a last line without an end
// counts when it is not empty.
std::vector<std::string> splitLines(const std::string& text);

}  // namespace qubix
