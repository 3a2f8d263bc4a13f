#include "core/alias_rules.h"

#include "core/record_codecs.h"

namespace qubix {

bool editorKeeps(unsigned char ch) {
  if (ch >= 32 && ch <= 126) return true;
  if (ch < 128 || ch == 255) return false;
  switch (ch) {
    case 144: case 152: case 155: case 157: case 158: case 159: return false;
    default: return true;
  }
}

AliasFault aliasFault(const std::string& alias) {
  if (alias.size() < kShortestAlias) return AliasFault::TooShort;
  if (alias.size() > static_cast<std::size_t>(kAliasLength)) return AliasFault::TooLong;
  for (unsigned char ch : alias)
    if (!editorKeeps(ch)) return AliasFault::RefusedByte;
  if (alias.find('~') != std::string::npos) return AliasFault::Tilde;
  if (markedDeleted(alias)) return AliasFault::Deleted;
  return AliasFault::None;
}

const char* aliasFaultText(AliasFault fault) {
  switch (fault) {
    case AliasFault::None: return "";
    case AliasFault::TooShort: return "an alias has at least 2 characters";
    case AliasFault::TooLong: return "an alias has at most 20 characters, colour codes counted";
    case AliasFault::Tilde: return "an alias may not hold \"~\"";
    case AliasFault::Deleted: return "an alias may not begin with \"DELETED\"";
    case AliasFault::RefusedByte: return "an alias may not hold a character that the door's line editor refuses";
  }
  return "";
}

}  // namespace qubix
