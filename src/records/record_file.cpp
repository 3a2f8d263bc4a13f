#include "records/record_file.h"

#include <optional>

namespace qubix {

std::string readRecordFile(Run& run, const std::string& name, int length) {
  std::optional<std::string> data = run.io.files.readFile(name);
  if (data) return *data;
  // Opening a record file that does not exist creates it empty.
  run.io.files.readRecord(name, 1, length, true);
  return "";
}

}  // namespace qubix
