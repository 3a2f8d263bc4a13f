#include "core/record_layout.h"

#include "core/text.h"

namespace qubix {

std::string blankRecord(const RecordLayout& layout) {
  std::string record(static_cast<size_t>(layout.length()), ' ');
  Field filler = layout.filler();
  record.replace(static_cast<size_t>(filler.offset), static_cast<size_t>(filler.width),
                 static_cast<size_t>(filler.width), '\0');
  return record;
}

std::string withFillerOf(const RecordLayout& layout, std::string record, const std::string& old) {
  Field filler = layout.filler();
  record.replace(static_cast<size_t>(filler.offset), static_cast<size_t>(filler.width),
                 fieldOf(old, filler));
  return record;
}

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
