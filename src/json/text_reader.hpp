// A strict (RFC 8259) cursor over JSON text. Record readers pull values from it
// directly, so stored texts and request bodies are read into records without
// building a value tree first; parse_value builds a tree when one is wanted.
//
// Failure positions follow one rule: the column counts the bytes of the line up
// to and including the byte at which reading stopped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "json/value.hpp"

namespace pos::json {

struct Number {
  enum class Kind : std::uint8_t { UInt, Int, Real };
  Kind kind;
  union {
    std::uint64_t u;
    std::int64_t i;
    double d;
  };
};

class TextReader {
 public:
  // Arrays and objects may nest this deep; one more fails.
  static constexpr int kMaxDepth = 127;

  explicit TextReader(std::string_view text) : text_(text) {}

  // Skips whitespace; the next byte, or -1 at the end of the text.
  int peek_nonws() {
    while (i_ < text_.size()) {
      char c = text_[i_];
      if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
        ++i_;
        continue;
      }
      return static_cast<unsigned char>(c);
    }
    return -1;
  }
  void eat() { ++i_; }
  std::size_t offset() const { return i_; }

  // Errors positioned at the last consumed byte, or at the next byte.
  Error error_here(std::string message) const;
  Error error_peek(std::string message) const;

  // Nesting of arrays and objects being built or read into records. Called at
  // the opening bracket, before it is consumed.
  Result<void> enter();
  void leave() { ++depth_left_; }

  // Reads a string; the opening quote is already consumed. The view points into
  // the text when the string had no escapes, else into scratch.
  Result<std::string_view> parse_string(std::string& scratch);
  Result<std::string> parse_string_owned();
  // Reads a number starting at the next byte ('-' or a digit).
  Result<Number> parse_number();
  // Reads the rest of a literal whose first byte is consumed.
  Result<void> parse_ident(std::string_view rest);

  // Consumes one value of any kind, checking its syntax, building nothing;
  // nesting is not counted.
  Result<void> skip_value();
  // Builds one value of any kind (nesting counted).
  Result<Value> parse_value();

  // Container steps. `first` starts true. has_next_element answers false at
  // the closing bracket (not consumed). has_next_key answers true with the
  // key's opening quote next (not consumed).
  Result<bool> has_next_element(bool& first);
  Result<bool> has_next_key(bool& first);
  Result<void> object_colon();
  Result<void> end_seq();
  Result<void> end_map();

  // A record-level failure (missing, duplicate or unknown field, invalid
  // length) is placed where the record's reading stopped: after the closing
  // bracket when it is next, else at the last consumed byte.
  Error place_after_container(Error error, char close);

  // The failure for a value of the wrong kind: describes the next value
  // (consuming a scalar) and names what was expected.
  Error invalid_type_next(std::string_view expected);

  // After the top-level value only whitespace may follow.
  Result<void> finish();

 private:
  struct Position {
    std::size_t line;
    std::size_t column;
  };
  Position position_of(std::size_t index) const;
  Result<void> skip_string();
  Result<void> parse_escape(std::string& out, bool keep);
  Result<std::uint16_t> hex4();
  Result<Value> parse_array();
  Result<Value> parse_object();

  std::string_view text_;
  std::size_t i_ = 0;
  int depth_left_ = kMaxDepth + 1;
};

}  // namespace pos::json
