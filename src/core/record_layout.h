#pragma once
// The shape of a fixed-length record and the byte work every record file
// shares: a layout (file, record length, fields in order, filler), checked
// when it is compiled; the blank record it gives; reading and writing one
// field; record n of a file's bytes. Pure. The files themselves are described
// byte by byte in records/record_file.h.

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>

namespace qubix {

struct Field {
  int offset;  // from 0
  int width;
  constexpr int end() const { return offset + width; }
};

// The fields run one after the other from byte 0, each at least one byte
// wide; the filler (possibly empty) follows the last field and ends the
// record at length.
constexpr bool consistentLayout(int length, std::span<const Field> fields, Field filler) {
  if (fields.empty()) return false;
  int at = 0;
  for (const Field& field : fields) {
    if (field.offset != at || field.width < 1) return false;
    at = field.end();
  }
  return filler.offset == at && filler.width >= 0 && filler.end() == length;
}

class RecordLayout {
 public:
  static constexpr std::size_t kMostFields = 16;

  // Only at compile time: a layout that is not consistent stops the build.
  consteval RecordLayout(const char* file, int length, std::initializer_list<Field> fields,
                         Field filler)
      : file_(file), length_(length), count_(fields.size()), filler_(filler) {
    if (fields.size() > kMostFields) throw "a record layout has too many fields";
    std::size_t k = 0;
    for (const Field& field : fields) fields_[k++] = field;
    if (!consistentLayout(length_, this->fields(), filler_))
      throw "a record layout's fields and filler must run contiguously to its length";
  }

  // The file's name; for files of which there is one per zone set, only its
  // extension.
  constexpr const char* file() const { return file_; }
  constexpr int length() const { return length_; }
  constexpr std::span<const Field> fields() const { return {fields_.data(), count_}; }
  constexpr Field filler() const { return filler_; }
  // The bytes before the filler: what the door reads of a record.
  constexpr int textLength() const { return filler_.offset; }

 private:
  const char* file_;
  int length_;
  std::array<Field, kMostFields> fields_{};
  std::size_t count_;
  Field filler_;
};

// A record as the door builds it anew: blanks, with the filler zero bytes.
std::string blankRecord(const RecordLayout& layout);
// The record with the filler bytes of old (a record the door rewrites keeps
// what its filler held).
std::string withFillerOf(const RecordLayout& layout, std::string record, const std::string& old);

// The field's bytes of a record (the record is at least as long as the field
// reaches).
std::string fieldOf(const std::string& record, Field field);
// The field's bytes with trailing blanks removed.
std::string fieldText(const std::string& record, Field field);
// Puts text, cut or blank-filled to the field's width, into the record.
void putField(std::string& record, Field field, const std::string& text);

// Number of records of the given length in a file's bytes, a short last one
// included.
long recordsIn(const std::string& data, int length);
// Record n (from 1) of a file's bytes: zero bytes at or past the end, a short
// last record completed with zero bytes.
std::string recordOf(const std::string& data, long n, int length);

}  // namespace qubix
