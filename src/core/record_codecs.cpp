#include "core/record_codecs.h"

#include <algorithm>

#include "core/text.h"

namespace qubix {
namespace {

constexpr const char* kHexDigits = "0123456789ABCDEF";
constexpr int kMostAbsence = 15;

int hexValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  return 0;
}

}  // namespace

bool markedDeleted(const std::string& record) {
  return upperCase(record.substr(0, 7)) == kDeletedMark;
}

namespace players {

Entry decode(const std::string& record) {
  return Entry{fieldText(record, kBbsName), fieldText(record, kAlias),
               fieldText(record, kLastVisit),
               hexValue(record[static_cast<size_t>(kAbsence.offset)])};
}

std::string encode(const Entry& entry) {
  std::string record = blankRecord(kLayout);
  putField(record, kBbsName, entry.bbsName);
  putField(record, kAlias, entry.alias);
  putField(record, kLastVisit, entry.lastVisit);
  putField(record, kAbsence, std::string(1, kHexDigits[std::clamp(entry.absence, 0, kMostAbsence)]));
  return record;
}

std::string freedEntry() {
  std::string record = blankRecord(kLayout);
  putField(record, kBbsName, kDeletedMark);
  return record;
}

bool holdsEntry(const std::string& record) {
  // Trimmed in place: every record of a large file passes here.
  std::string_view text = std::string_view(record).substr(0, static_cast<size_t>(kLayout.textLength()));
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  return text.find_last_not_of(' ') - first + 1 >= kShortestEntry;
}

std::string stamped(std::string record, const std::string& today) {
  putField(record, kLastVisit, today);
  putField(record, kAbsence, "0");
  return record;
}

}  // namespace players

namespace progress {

Record decode(const std::string& record) {
  Record out{fieldText(record, kAlias), {}};
  for (int k = 1; k <= kLevels; ++k)
    out.levels[static_cast<size_t>(k - 1)] = fieldOf(record, levelString(k));
  return out;
}

std::string encode(const Record& record) {
  std::string bytes = blankRecord(kLayout);
  putField(bytes, kAlias, record.alias);
  for (int k = 1; k <= kLevels; ++k)
    putField(bytes, levelString(k), record.levels[static_cast<size_t>(k - 1)]);
  return bytes;
}

bool freeSlot(const std::string& record) {
  return static_cast<unsigned char>(record[0]) < ' ' || markedDeleted(record);
}

std::string freedRecord() { return encode({kDeletedMark, {}}); }

std::string aliasKey(const std::string& record) { return upperCase(fieldText(record, kAlias)); }

}  // namespace progress

namespace scores {

Row decode(const std::string& record) {
  return Row{trimBlanks(fieldOf(record, kName)),
             numericValue<std::int32_t>(fieldOf(record, kScore))};
}

std::string encode(const Row& row) {
  std::string record = blankRecord(kLayout);
  putField(record, kName, row.name);
  putField(record, kScore, std::to_string(std::clamp(row.score, kLowestStored, kHighestStored)));
  return record;
}

}  // namespace scores

namespace wall {

Line decode(const std::string& record) {
  return Line{fieldOf(record, kMessage), fieldOf(record, kSignature)};
}

std::string encode(const Line& line) {
  std::string record = blankRecord(kLayout);
  putField(record, kMessage, line.message);
  putField(record, kSignature, line.signature);
  return record;
}

}  // namespace wall

}  // namespace qubix
