#include "db/utf8.hpp"

#include <fmt/format.h>

namespace pos::db {
namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

Utf8Char decode_utf8_char(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t length = 0;
  char32_t code_point = 0;
  char32_t minimum = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code_point = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code_point = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code_point = lead & 0x07, minimum = 0x10000;
  } else {
    return {U'\uFFFD', 1, false};
  }
  if (at + length > text.size()) return {U'\uFFFD', 1, false};
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[at + i]);
    if (!is_continuation(byte)) return {U'\uFFFD', 1, false};
    code_point = (code_point << 6) | (byte & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  if (code_point < minimum || (code_point >= 0xD800 && code_point <= 0xDFFF) || code_point > 0x10FFFF)
    return {U'\uFFFD', 1, false};
  return {code_point, length, true};
}

std::optional<std::string> utf8_error(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    Utf8Char c = decode_utf8_char(text, at);
    if (c.valid) {
      at += c.length;
      continue;
    }
    // Count how many bytes form a valid prefix of a sequence, to tell a
    // sequence cut off by the end of the text from a broken one.
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t expected = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 && lead <= 0xEF ? 3
                           : lead >= 0xC2 && lead <= 0xDF ? 2 : 0;
    std::size_t good = expected == 0 ? 0 : 1;
    while (good > 0 && good < expected && at + good < text.size() &&
           is_continuation(static_cast<unsigned char>(text[at + good])))
      ++good;
    if (expected != 0 && at + good == text.size())
      return fmt::format("incomplete utf-8 byte sequence from index {}", at);
    return fmt::format("invalid utf-8 sequence of {} bytes from index {}", good == 0 ? 1 : good, at);
  }
  return std::nullopt;
}

std::string utf8_lossy(std::string_view bytes) {
  if (!utf8_error(bytes)) return std::string(bytes);
  std::string text;
  text.reserve(bytes.size() + 8);
  for (std::size_t at = 0; at < bytes.size();) {
    const auto c = decode_utf8_char(bytes, at);
    if (c.valid)
      text.append(bytes.substr(at, c.length));
    else
      text += "\xEF\xBF\xBD";
    at += c.length;
  }
  return text;
}

}  // namespace pos::db
