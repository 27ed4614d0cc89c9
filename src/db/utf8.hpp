// UTF-8 decoding shared by the column readers and the text helpers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pos::db {

// One decoded character: its code point and its length in bytes. A byte that
// does not start a valid sequence decodes as U+FFFD of length 1.
struct Utf8Char {
  char32_t code_point;
  std::size_t length;
  bool valid;
};
Utf8Char decode_utf8_char(std::string_view text, std::size_t at);

// Why `text` is not valid UTF-8 ("invalid utf-8 sequence of {n} bytes from
// index {i}" or "incomplete utf-8 byte sequence from index {i}"), or none.
std::optional<std::string> utf8_error(std::string_view text);

// `bytes` as UTF-8 text, every byte that is not part of a valid sequence
// replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace pos::db
