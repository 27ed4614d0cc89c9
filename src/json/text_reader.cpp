#include "json/text_reader.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "json/errors.hpp"

namespace pos::json {

namespace {

// Byte classes inside a string: plain ASCII, quote, backslash, control,
// and the lead bytes of multi-byte UTF-8 sequences (validated).
enum : std::uint8_t { kPlain = 0, kQuote, kBackslash, kControl, kHigh };

constexpr std::array<std::uint8_t, 256> make_string_classes() {
  std::array<std::uint8_t, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[static_cast<std::size_t>(c)] = kControl;
  t['"'] = kQuote;
  t['\\'] = kBackslash;
  for (int c = 0x80; c < 0x100; ++c) t[static_cast<std::size_t>(c)] = kHigh;
  return t;
}

constexpr auto kStringClass = make_string_classes();

// Length of the valid UTF-8 sequence at p (lead byte >= 0x80), or 0.
std::size_t utf8_sequence(const unsigned char* p, const unsigned char* end) {
  unsigned char c = p[0];
  auto cont = [&](std::size_t k, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
    return p + k < end && p[k] >= lo && p[k] <= hi;
  };
  if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
  if (c == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
  if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return cont(1) && cont(2) ? 3 : 0;
  if (c == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
  if (c == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
  if (c >= 0xF1 && c <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
  if (c == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
  return 0;
}

void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }

}  // namespace

TextReader::Position TextReader::position_of(std::size_t index) const {
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t k = 0; k < index; ++k) {
    if (text_[k] == '\n') {
      ++line;
      line_start = k + 1;
    }
  }
  return {line, index - line_start};
}

Error TextReader::error_here(std::string message) const {
  auto p = position_of(i_);
  return at_position(std::move(message), p.line, p.column);
}

Error TextReader::error_peek(std::string message) const {
  auto p = position_of(std::min(text_.size(), i_ + 1));
  return at_position(std::move(message), p.line, p.column);
}

Result<void> TextReader::enter() {
  if (--depth_left_ == 0) {
    ++depth_left_;
    return std::unexpected(error_peek("recursion limit exceeded"));
  }
  return {};
}

Result<std::uint16_t> TextReader::hex4() {
  if (text_.size() - i_ < 4) {
    i_ = text_.size();
    return std::unexpected(error_here("EOF while parsing a string"));
  }
  int value = 0;
  bool ok = true;
  for (int k = 0; k < 4; ++k) {
    int d = hex_digit(text_[i_ + static_cast<std::size_t>(k)]);
    if (d < 0) ok = false;
    value = value * 16 + (d < 0 ? 0 : d);
  }
  i_ += 4;
  if (!ok) return std::unexpected(error_here("invalid escape"));
  return static_cast<std::uint16_t>(value);
}

// The backslash is consumed; reads the escape and, when keep, appends it.
Result<void> TextReader::parse_escape(std::string& out, bool keep) {
  if (i_ >= text_.size()) return std::unexpected(error_here("EOF while parsing a string"));
  char c = text_[i_++];
  char plain = 0;
  switch (c) {
    case '"': plain = '"'; break;
    case '\\': plain = '\\'; break;
    case '/': plain = '/'; break;
    case 'b': plain = '\b'; break;
    case 'f': plain = '\f'; break;
    case 'n': plain = '\n'; break;
    case 'r': plain = '\r'; break;
    case 't': plain = '\t'; break;
    case 'u': {
      std::uint32_t cp = TRY(hex4());
      if (cp >= 0xDC00 && cp <= 0xDFFF) {
        return std::unexpected(error_here("lone leading surrogate in hex escape"));
      }
      if (cp >= 0xD800 && cp <= 0xDBFF) {
        if (i_ >= text_.size()) return std::unexpected(error_here("EOF while parsing a string"));
        if (text_[i_++] != '\\') return std::unexpected(error_here("unexpected end of hex escape"));
        if (i_ >= text_.size()) return std::unexpected(error_here("EOF while parsing a string"));
        if (text_[i_++] != 'u') return std::unexpected(error_here("unexpected end of hex escape"));
        std::uint32_t low = TRY(hex4());
        if (low < 0xDC00 || low > 0xDFFF) {
          return std::unexpected(error_here("lone leading surrogate in hex escape"));
        }
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
      }
      if (keep) append_utf8(out, cp);
      return {};
    }
    default: return std::unexpected(error_here("invalid escape"));
  }
  if (keep) out.push_back(plain);
  return {};
}

Result<std::string_view> TextReader::parse_string(std::string& scratch) {
  const auto* base = reinterpret_cast<const unsigned char*>(text_.data());
  const unsigned char* end = base + text_.size();
  std::size_t start = i_;
  bool escaped = false;
  bool bad_utf8 = false;
  std::size_t run = i_;
  while (true) {
    // Plain ASCII runs are the common case.
    while (i_ < text_.size() && kStringClass[base[i_]] == kPlain) ++i_;
    if (i_ >= text_.size()) return std::unexpected(error_here("EOF while parsing a string"));
    switch (kStringClass[base[i_]]) {
      case kQuote: {
        std::string_view result;
        if (escaped) {
          scratch.append(text_.data() + run, i_ - run);
          result = scratch;
        } else {
          result = text_.substr(start, i_ - start);
        }
        ++i_;
        if (bad_utf8) return std::unexpected(error_here("invalid unicode code point"));
        return result;
      }
      case kBackslash:
        if (!escaped) {
          scratch.clear();
          escaped = true;
        }
        scratch.append(text_.data() + run, i_ - run);
        ++i_;
        TRY(parse_escape(scratch, true));
        run = i_;
        break;
      case kControl:
        ++i_;
        return std::unexpected(error_here("control character (\\u0000-\\u001F) found while parsing a string"));
      case kHigh: {
        std::size_t n = utf8_sequence(base + i_, end);
        if (n == 0) {
          bad_utf8 = true;
          n = 1;
        }
        i_ += n;
        break;
      }
    }
  }
}

Result<std::string> TextReader::parse_string_owned() {
  std::string scratch;
  std::string_view view = TRY(parse_string(scratch));
  if (view.data() == scratch.data()) return scratch;
  return std::string(view);
}

Result<void> TextReader::skip_string() {
  std::string unused;
  const auto* base = reinterpret_cast<const unsigned char*>(text_.data());
  while (true) {
    while (i_ < text_.size() && kStringClass[base[i_]] != kQuote && kStringClass[base[i_]] != kBackslash &&
           kStringClass[base[i_]] != kControl) {
      ++i_;
    }
    if (i_ >= text_.size()) return std::unexpected(error_here("EOF while parsing a string"));
    switch (kStringClass[base[i_]]) {
      case kQuote: ++i_; return {};
      case kBackslash:
        ++i_;
        TRY(parse_escape(unused, false));
        break;
      default:
        ++i_;
        return std::unexpected(error_here("control character (\\u0000-\\u001F) found while parsing a string"));
    }
  }
}

Result<void> TextReader::parse_ident(std::string_view rest) {
  for (char expected : rest) {
    if (i_ >= text_.size()) return std::unexpected(error_here("EOF while parsing a value"));
    if (text_[i_++] != expected) return std::unexpected(error_here("expected ident"));
  }
  return {};
}

Result<Number> TextReader::parse_number() {
  std::size_t start = i_;
  bool negative = false;
  if (text_[i_] == '-') {
    negative = true;
    ++i_;
  }
  if (i_ >= text_.size()) return std::unexpected(error_here("EOF while parsing a value"));
  char first = text_[i_++];
  std::uint64_t significand = 0;
  bool overflow = false;
  if (first == '0') {
    if (i_ < text_.size() && is_digit(text_[i_])) return std::unexpected(error_peek("invalid number"));
  } else if (first >= '1' && first <= '9') {
    significand = static_cast<std::uint64_t>(first - '0');
    while (i_ < text_.size() && is_digit(text_[i_])) {
      std::uint64_t digit = static_cast<std::uint64_t>(text_[i_] - '0');
      if (!overflow) {
        if (significand > (UINT64_MAX - digit) / 10) {
          overflow = true;
        } else {
          significand = significand * 10 + digit;
        }
      }
      ++i_;
    }
  } else {
    return std::unexpected(error_here("invalid number"));
  }

  bool real = overflow;
  if (i_ < text_.size() && text_[i_] == '.') {
    real = true;
    ++i_;
    std::size_t digits_from = i_;
    while (i_ < text_.size() && is_digit(text_[i_])) ++i_;
    if (i_ == digits_from) {
      if (i_ < text_.size()) return std::unexpected(error_peek("invalid number"));
      return std::unexpected(error_peek("EOF while parsing a value"));
    }
  }
  if (i_ < text_.size() && (text_[i_] == 'e' || text_[i_] == 'E')) {
    real = true;
    ++i_;
    if (i_ < text_.size() && (text_[i_] == '+' || text_[i_] == '-')) ++i_;
    if (i_ >= text_.size()) return std::unexpected(error_here("EOF while parsing a value"));
    if (!is_digit(text_[i_++])) return std::unexpected(error_here("invalid number"));
    while (i_ < text_.size() && is_digit(text_[i_])) ++i_;
  }

  Number n;
  if (!real) {
    if (!negative) {
      n.kind = Number::Kind::UInt;
      n.u = significand;
      return n;
    }
    if (significand == 0) {
      // Minus zero has no integer form.
      n.kind = Number::Kind::Real;
      n.d = -0.0;
      return n;
    }
    if (significand <= static_cast<std::uint64_t>(INT64_MAX) + 1) {
      n.kind = Number::Kind::Int;
      n.i = static_cast<std::int64_t>(0 - significand);
      return n;
    }
  }
  const char* first_char = text_.data() + start;
  const char* last_char = text_.data() + i_;
  double value = 0;
  auto res = std::from_chars(first_char, last_char, value);
  if (res.ec == std::errc::result_out_of_range) {
    // Tell overflow (refused) from underflow (reads as zero or a tiny value).
    std::string copy(first_char, last_char);
    value = std::strtod(copy.c_str(), nullptr);
  }
  if (!std::isfinite(value)) return std::unexpected(error_here("number out of range"));
  n.kind = Number::Kind::Real;
  n.d = value;
  return n;
}

Result<bool> TextReader::has_next_element(bool& first) {
  int c = peek_nonws();
  if (c < 0) return std::unexpected(error_peek("EOF while parsing a list"));
  if (c == ']') return false;
  if (first) {
    first = false;
    return true;
  }
  if (c != ',') return std::unexpected(error_peek("expected `,` or `]`"));
  eat();
  c = peek_nonws();
  if (c == ']') return std::unexpected(error_peek("trailing comma"));
  if (c < 0) return std::unexpected(error_peek("EOF while parsing a value"));
  return true;
}

Result<bool> TextReader::has_next_key(bool& first) {
  int c = peek_nonws();
  if (c < 0) return std::unexpected(error_peek("EOF while parsing an object"));
  if (c == '}') return false;
  if (first) {
    first = false;
    if (c == '"') return true;
    return std::unexpected(error_peek("key must be a string"));
  }
  if (c != ',') return std::unexpected(error_peek("expected `,` or `}`"));
  eat();
  c = peek_nonws();
  if (c == '"') return true;
  if (c == '}') return std::unexpected(error_peek("trailing comma"));
  if (c < 0) return std::unexpected(error_peek("EOF while parsing a value"));
  return std::unexpected(error_peek("key must be a string"));
}

Result<void> TextReader::object_colon() {
  int c = peek_nonws();
  if (c == ':') {
    eat();
    return {};
  }
  if (c < 0) return std::unexpected(error_peek("EOF while parsing an object"));
  return std::unexpected(error_peek("expected `:`"));
}

Result<void> TextReader::end_seq() {
  int c = peek_nonws();
  if (c == ']') {
    eat();
    return {};
  }
  if (c == ',') {
    eat();
    int next = peek_nonws();
    if (next == ']') return std::unexpected(error_peek("trailing comma"));
    return std::unexpected(error_peek("trailing characters"));
  }
  if (c < 0) return std::unexpected(error_peek("EOF while parsing a list"));
  return std::unexpected(error_peek("trailing characters"));
}

Result<void> TextReader::end_map() {
  int c = peek_nonws();
  if (c == '}') {
    eat();
    return {};
  }
  if (c == ',') return std::unexpected(error_peek("trailing comma"));
  if (c < 0) return std::unexpected(error_peek("EOF while parsing an object"));
  return std::unexpected(error_peek("trailing characters"));
}

Error TextReader::place_after_container(Error error, char close) {
  if (peek_nonws() == static_cast<unsigned char>(close)) eat();
  auto p = position_of(i_);
  return at_position(std::move(error.message), p.line, p.column);
}

Error TextReader::invalid_type_next(std::string_view expected) {
  int c = peek_nonws();
  switch (c) {
    case -1: return error_peek("EOF while parsing a value");
    case 'n':
      eat();
      if (auto r = parse_ident("ull"); !r) return r.error();
      return error_here(invalid_type(found_null(), expected).message);
    case 't':
      eat();
      if (auto r = parse_ident("rue"); !r) return r.error();
      return error_here(invalid_type(found_bool(true), expected).message);
    case 'f':
      eat();
      if (auto r = parse_ident("alse"); !r) return r.error();
      return error_here(invalid_type(found_bool(false), expected).message);
    case '"': {
      eat();
      std::string scratch;
      auto s = parse_string(scratch);
      if (!s) return s.error();
      return error_here(invalid_type(found_string(*s), expected).message);
    }
    case '[': return error_peek(invalid_type(found_sequence(), expected).message);
    case '{': return error_peek(invalid_type(found_map(), expected).message);
    default:
      if (c == '-' || is_digit(c)) {
        auto n = parse_number();
        if (!n) return n.error();
        std::string found = n->kind == Number::Kind::UInt  ? found_u64(n->u)
                            : n->kind == Number::Kind::Int ? found_i64(n->i)
                                                           : found_real(n->d);
        return error_here(invalid_type(found, expected).message);
      }
      return error_peek("expected value");
  }
}

Result<void> TextReader::skip_value() {
  // Iterative, so that skipped values may nest to any depth.
  std::string frames;
  while (true) {
    int c = peek_nonws();
    bool opened = false;
    char frame = 0;
    switch (c) {
      case -1: return std::unexpected(error_peek("EOF while parsing a value"));
      case 'n': eat(); TRY(parse_ident("ull")); break;
      case 't': eat(); TRY(parse_ident("rue")); break;
      case 'f': eat(); TRY(parse_ident("alse")); break;
      case '"': eat(); TRY(skip_string()); break;
      case '[':
      case '{':
        eat();
        opened = true;
        frame = static_cast<char>(c);
        break;
      default:
        if (c == '-' || is_digit(c)) {
          TRY(parse_number());
          break;
        }
        return std::unexpected(error_peek("expected value"));
    }
    bool accept_comma;
    if (opened) {
      accept_comma = false;
    } else {
      if (frames.empty()) return {};
      frame = frames.back();
      frames.pop_back();
      accept_comma = true;
    }
    // Close every container that ends here; stop at the next element or member.
    while (true) {
      int n = peek_nonws();
      if (n == ',' && accept_comma) {
        eat();
        break;
      }
      if ((n == ']' && frame == '[') || (n == '}' && frame == '{')) {
        eat();
        if (frames.empty()) return {};
        frame = frames.back();
        frames.pop_back();
        accept_comma = true;
        continue;
      }
      if (n < 0) {
        return std::unexpected(error_peek(frame == '[' ? "EOF while parsing a list" : "EOF while parsing an object"));
      }
      if (accept_comma) {
        return std::unexpected(error_peek(frame == '[' ? "expected `,` or `]`" : "expected `,` or `}`"));
      }
      break;
    }
    if (frame == '{') {
      int k = peek_nonws();
      if (k == '"') {
        eat();
      } else if (k < 0) {
        return std::unexpected(error_peek("EOF while parsing an object"));
      } else {
        return std::unexpected(error_peek("key must be a string"));
      }
      TRY(skip_string());
      TRY(object_colon());
    }
    frames.push_back(frame);
  }
}

// Elements and members are gathered on per-thread stacks and moved into a
// vector of the exact size when their container closes, so building a tree
// does not regrow a vector per container.
namespace {
thread_local std::vector<Value> element_stack;
thread_local std::vector<Member> member_stack;
}  // namespace

Result<Value> TextReader::parse_array() {
  TRY(enter());
  eat();
  std::size_t base = element_stack.size();
  bool first = true;
  while (true) {
    auto more = has_next_element(first);
    if (!more || !*more) {
      if (!more) {
        element_stack.resize(base);
        return std::unexpected(std::move(more).error());
      }
      break;
    }
    auto element = parse_value();
    if (!element) {
      element_stack.resize(base);
      return std::unexpected(std::move(element).error());
    }
    element_stack.push_back(std::move(*element));
  }
  eat();
  leave();
  Array elements(std::make_move_iterator(element_stack.begin() + static_cast<std::ptrdiff_t>(base)),
                 std::make_move_iterator(element_stack.end()));
  element_stack.resize(base);
  return Value(std::move(elements));
}

Result<Value> TextReader::parse_object() {
  TRY(enter());
  eat();
  std::size_t base = member_stack.size();
  auto fail = [&](Error e) -> Result<Value> {
    member_stack.resize(base);
    return std::unexpected(std::move(e));
  };
  bool first = true;
  while (true) {
    auto more = has_next_key(first);
    if (!more) return fail(std::move(more).error());
    if (!*more) break;
    eat();
    auto key = parse_string_owned();
    if (!key) return fail(std::move(key).error());
    if (auto colon = object_colon(); !colon) return fail(std::move(colon).error());
    auto value = parse_value();
    if (!value) return fail(std::move(value).error());
    member_stack.push_back(Member{std::move(*key), std::move(*value)});
  }
  eat();
  leave();
  std::vector<Member> members(std::make_move_iterator(member_stack.begin() + static_cast<std::ptrdiff_t>(base)),
                              std::make_move_iterator(member_stack.end()));
  member_stack.resize(base);
  return Value(Object::from_unsorted(std::move(members)));
}

Result<Value> TextReader::parse_value() {
  int c = peek_nonws();
  switch (c) {
    case -1: return std::unexpected(error_peek("EOF while parsing a value"));
    case 'n': eat(); TRY(parse_ident("ull")); return Value();
    case 't': eat(); TRY(parse_ident("rue")); return Value(true);
    case 'f': eat(); TRY(parse_ident("alse")); return Value(false);
    case '"': eat(); return Value(TRY(parse_string_owned()));
    case '[': return parse_array();
    case '{': return parse_object();
    default:
      if (c == '-' || is_digit(c)) {
        Number n = TRY(parse_number());
        switch (n.kind) {
          case Number::Kind::UInt: return Value(n.u);
          case Number::Kind::Int: return Value(n.i);
          case Number::Kind::Real: return Value(n.d);
        }
      }
      return std::unexpected(error_peek("expected value"));
  }
}

Result<void> TextReader::finish() {
  if (peek_nonws() >= 0) return std::unexpected(error_peek("trailing characters"));
  return {};
}

}  // namespace pos::json
