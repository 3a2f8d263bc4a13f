#pragma once
// The sysop tool's texts: the door's stored bytes (code page 437, colour
// codes) shown in Unicode on a terminal, as plain text, in HTML and in JSON.
// Pure.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace qubix::sysop {

// Each byte as the glyph a PC screen shows for it, in UTF-8.
std::string shownUnicode(std::string_view bytes);
// The bytes as they are stored, in UTF-8 that reads back to the same bytes:
// ASCII (controls too) as itself, every other byte as its code page 437
// glyph.
std::string rawUnicode(std::string_view bytes);

// The text as a caller sees it, without its colours: colour codes removed,
// trailing blanks too, in UTF-8.
std::string plainText(const std::string& text);
// The same with its colours, for a terminal that shows Unicode: the door's
// colour sequences, and the terminal's own colours back at the end.
std::string terminalText(const std::string& text);

// The PC colour of a number 0..15 as a CSS colour ("#AAAAAA"); light grey,
// the colour a text starts in, for anything else.
const char* cssColour(int colour);
// Text (UTF-8) with &, <, >, " and ' as character references.
std::string htmlEscape(std::string_view text);
// The text as HTML: a span in its colour for each piece, escaped. A piece
// before any colour code takes the colour of the element around it.
std::string htmlText(const std::string& text);

// A JSON value, written as one document. Texts are UTF-8.
class Json {
 public:
  using Object = std::vector<std::pair<std::string, Json>>;
  using Array = std::vector<Json>;

  Json() : value_(nullptr) {}
  Json(std::nullptr_t) : value_(nullptr) {}
  Json(bool b) : value_(b) {}
  Json(int n) : value_(static_cast<std::int64_t>(n)) {}
  Json(long n) : value_(static_cast<std::int64_t>(n)) {}
  Json(long long n) : value_(static_cast<std::int64_t>(n)) {}
  Json(std::string s) : value_(std::move(s)) {}
  Json(const char* s) : value_(std::string(s)) {}
  Json(Object o) : value_(std::move(o)) {}
  Json(Array a) : value_(std::move(a)) {}

  static Json object() { return Json(Object{}); }
  static Json array() { return Json(Array{}); }
  // Adds a member to an object, an element to an array.
  Json& set(const std::string& key, Json value);
  Json& push(Json value);

  // Indented by two blanks a level, ended by a line end.
  std::string dump() const;

 private:
  void write(std::string& out, int depth) const;
  std::variant<std::nullptr_t, bool, std::int64_t, std::string, Object, Array> value_;
};

// A JSON string literal of UTF-8 text, quotes included.
std::string jsonQuote(std::string_view text);

// Adds key with the text as the caller sees it (plainText) and key + "Raw"
// with the stored bytes (rawUnicode).
void setText(Json& object, const std::string& key, const std::string& stored);

}  // namespace qubix::sysop
