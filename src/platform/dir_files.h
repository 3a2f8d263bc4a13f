#pragma once
// Files in one folder of the machine (the door folder).

#include <functional>
#include <string>

#include "platform/files.h"

namespace qubix {

class DirFiles : public Files {
 public:
  // ending reports that the run is being ended (a signal waits for the next
  // safe point): a wait for another node's lock then gives up. It may be
  // empty.
  explicit DirFiles(std::string folder, std::function<bool()> ending = {});
  bool exists(const std::string& name) override;
  std::optional<std::string> readFile(const std::string& name) override;
  std::optional<std::string> readPath(const std::string& path) override;
  void writeFile(const std::string& name, const std::string& bytes) override;
  std::string readRecord(const std::string& name, long n, int len, bool create) override;
  void writeRecord(const std::string& name, long n, const std::string& bytes) override;
  long recordCount(const std::string& name, int len) override;
  std::string readRecords(const std::string& name, long first, long count, int len,
                          bool create) override;
  void writeRecords(const std::string& name, long first, int len,
                    const std::string& bytes) override;
  std::unique_ptr<FileLock> lock(const std::string& name) override;

  // The path of the entry whose name equals name ignoring ASCII case, or the
  // path under name's own spelling when there is none.
  std::string resolve(const std::string& name) const;
  // The file that name stands for: symbolic links followed to their last
  // target, whose name is matched without regard to case in its own folder
  // when that target does not exist.
  std::string target(const std::string& name) const;
  // The name of the temporary file that this process writes for a file
  // replaced whole (in the folder of the file it replaces): it tells the
  // machine and the process that own it.
  std::string temporaryName(const std::string& fileName) const;

  // A text file larger than this is refused rather than read.
  static constexpr long long kMostBytes = 64LL * 1024 * 1024;
  // After a signal, a lock wait goes on this long before it gives up, so an
  // operation that another node is about to let through still completes.
  static constexpr double kLockGrace = 0.25;

 private:
  // Removes, in folder, temporary files of this machine whose process is
  // gone.
  void clearStale(const std::string& folder) const;
  std::string folder_;
  std::function<bool()> ending_;
  std::string host_;  // this machine's name, as used in temporary names
};

}  // namespace qubix
