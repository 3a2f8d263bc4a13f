#pragma once
// Files in one folder of the machine (the door folder).

#include <string>

#include "platform/files.h"

namespace qubix {

class DirFiles : public Files {
 public:
  explicit DirFiles(std::string folder);
  bool exists(const std::string& name) override;
  std::optional<std::string> readFile(const std::string& name) override;
  std::optional<std::string> readPath(const std::string& path) override;
  void writeFile(const std::string& name, const std::string& bytes) override;
  std::string readRecord(const std::string& name, long n, int len, bool create) override;
  void writeRecord(const std::string& name, long n, const std::string& bytes) override;
  long recordCount(const std::string& name, int len) override;
  std::unique_ptr<FileLock> lock(const std::string& name) override;

  // The path of the entry whose name equals name ignoring ASCII case, or the
  // path under name's own spelling when there is none.
  std::string resolve(const std::string& name) const;

 private:
  std::string folder_;
};

}  // namespace qubix
