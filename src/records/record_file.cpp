#include "records/record_file.h"

#include <optional>

namespace qubix {

std::string fieldOf(const std::string& record, Field field) {
  return record.substr(static_cast<size_t>(field.offset), static_cast<size_t>(field.width));
}

std::string fieldText(const std::string& record, Field field) {
  return trimRight(fieldOf(record, field));
}

void putField(std::string& record, Field field, const std::string& text) {
  std::string value = text.substr(0, static_cast<size_t>(field.width));
  value.resize(static_cast<size_t>(field.width), ' ');
  record.replace(static_cast<size_t>(field.offset), value.size(), value);
}

bool markedDeleted(const std::string& record) {
  return upperCase(record.substr(0, 7)) == kDeletedMark;
}

std::string readRecordFile(Run& run, const std::string& name, int length) {
  std::optional<std::string> data = run.io.files.readFile(name);
  if (data) return *data;
  // Opening a record file that does not exist creates it empty.
  run.io.files.readRecord(name, 1, length, true);
  return "";
}

long recordsIn(const std::string& data, int length) {
  return static_cast<long>((data.size() + static_cast<size_t>(length) - 1) /
                           static_cast<size_t>(length));
}

std::string recordOf(const std::string& data, long n, int length) {
  std::string record(static_cast<size_t>(length), '\0');
  if (n < 1) return record;
  size_t offset = static_cast<size_t>(n - 1) * static_cast<size_t>(length);
  if (offset < data.size()) data.copy(record.data(), record.size(), offset);
  return record;
}

}  // namespace qubix
