#include "sysop_text.h"

#include <array>
#include <cstdio>

#include "core/colour_codes.h"
#include "core/text.h"
#include "platform/cp437.h"

namespace qubix::sysop {
namespace {

constexpr std::array<const char*, 16> kCssColours{
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF"};

}  // namespace

std::string shownUnicode(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char ch : bytes) appendUtf8(out, codePointOf(ch));
  return out;
}

std::string rawUnicode(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char ch : bytes) appendUtf8(out, ch < 128 ? char32_t{ch} : codePointOf(ch));
  return out;
}

std::string plainText(const std::string& text) {
  std::string shown;
  for (const ColourRun& run : colourRuns(text)) shown += run.text;
  return trimRight(shownUnicode(shown));
}

std::string terminalText(const std::string& text) {
  std::vector<ColourRun> runs = colourRuns(text);
  for (ColourRun& run : runs) run.text = shownUnicode(run.text);
  // Trailing blanks are left out, as in plain text: on a terminal they would
  // show as a black band.
  while (!runs.empty()) {
    runs.back().text = trimRight(runs.back().text);
    if (!runs.back().text.empty()) break;
    runs.pop_back();
  }
  std::string out;
  bool coloured = false;
  for (const ColourRun& run : runs) {
    if (run.colour >= 0) {
      out += colourSequence(run.colour, 0);
      coloured = true;
    }
    out += run.text;
  }
  if (coloured) out += "\x1b[0m";
  return out;
}

const char* cssColour(int colour) {
  return colour >= 0 && colour < 16 ? kCssColours[static_cast<size_t>(colour)] : kCssColours[7];
}

std::string htmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += ch;
    }
  }
  return out;
}

std::string htmlText(const std::string& text) {
  std::string out;
  for (const ColourRun& run : colourRuns(text)) {
    std::string shown = htmlEscape(shownUnicode(run.text));
    if (run.colour < 0) {
      out += shown;
    } else {
      out += "<span class=\"c";
      out += std::to_string(run.colour);
      out += "\">" + shown + "</span>";
    }
  }
  return out;
}

Json& Json::set(const std::string& key, Json value) {
  std::get<Object>(value_).emplace_back(key, std::move(value));
  return *this;
}

Json& Json::push(Json value) {
  std::get<Array>(value_).push_back(std::move(value));
  return *this;
}

std::string jsonQuote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    auto ch = static_cast<unsigned char>(c);
    if (ch == '"') out += "\\\"";
    else if (ch == '\\') out += "\\\\";
    else if (ch == '\n') out += "\\n";
    else if (ch == '\r') out += "\\r";
    else if (ch == '\t') out += "\\t";
    else if (ch < 0x20 || ch == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", ch);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

void Json::write(std::string& out, int depth) const {
  const std::string indent(static_cast<size_t>(depth + 1) * 2, ' ');
  const std::string closing(static_cast<size_t>(depth) * 2, ' ');
  if (std::holds_alternative<std::nullptr_t>(value_)) {
    out += "null";
  } else if (const bool* b = std::get_if<bool>(&value_)) {
    out += *b ? "true" : "false";
  } else if (const std::int64_t* n = std::get_if<std::int64_t>(&value_)) {
    out += std::to_string(*n);
  } else if (const std::string* s = std::get_if<std::string>(&value_)) {
    out += jsonQuote(*s);
  } else if (const Object* o = std::get_if<Object>(&value_)) {
    if (o->empty()) {
      out += "{}";
      return;
    }
    out += "{\n";
    for (size_t i = 0; i < o->size(); ++i) {
      out += indent + jsonQuote((*o)[i].first) + ": ";
      (*o)[i].second.write(out, depth + 1);
      out += i + 1 < o->size() ? ",\n" : "\n";
    }
    out += closing + "}";
  } else if (const Array* a = std::get_if<Array>(&value_)) {
    if (a->empty()) {
      out += "[]";
      return;
    }
    out += "[\n";
    for (size_t i = 0; i < a->size(); ++i) {
      out += indent;
      (*a)[i].write(out, depth + 1);
      out += i + 1 < a->size() ? ",\n" : "\n";
    }
    out += closing + "]";
  }
}

std::string Json::dump() const {
  std::string out;
  write(out, 0);
  return out + "\n";
}

void setText(Json& object, const std::string& key, const std::string& stored) {
  object.set(key, plainText(stored));
  object.set(key + "Raw", rawUnicode(stored));
}

}  // namespace qubix::sysop
