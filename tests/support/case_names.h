#pragma once
// Names for the cases of parameterised tests whose table holds only values:
// the same case gets the same name at every build, made of letters, digits
// and underscores as GoogleTest wants them.

#include <cstdio>
#include <string>
#include <string_view>

namespace qubix::test {

// A text as a test name: letters and digits as they are, a blank as "_",
// every other byte as a word ("Backquote", "Escape", "HexB0"), the empty
// text as "Empty".
inline std::string spelled(std::string_view text) {
  struct Word {
    char c;
    const char* word;
  };
  static constexpr Word kWords[] = {
      {'`', "Backquote"}, {'!', "Bang"},     {'@', "At"},       {'#', "Hash"},
      {'$', "Dollar"},    {'%', "Percent"},  {'^', "Caret"},    {'&', "Ampersand"},
      {'*', "Star"},      {'?', "Question"}, {'~', "Tilde"},    {'-', "Minus"},
      {'+', "Plus"},      {'.', "Dot"},      {',', "Comma"},    {';', "Semicolon"},
      {':', "Colon"},     {'/', "Slash"},    {'\\', "Backslash"}, {'[', "Bracket"},
      {'\x1b', "Escape"}, {'\r', "Return"},  {'\n', "LineFeed"}, {'\t', "Tab"},
      {'\b', "Backspace"}};
  if (text.empty()) return "Empty";
  std::string name;
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) {
      name += c;
      continue;
    }
    if (c == ' ') {
      name += '_';
      continue;
    }
    const char* word = nullptr;
    for (const Word& w : kWords) {
      if (w.c == c) word = w.word;
    }
    if (word) {
      name += word;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "Hex%02X", u);
      name += hex;
    }
  }
  return name;
}

}  // namespace qubix::test
