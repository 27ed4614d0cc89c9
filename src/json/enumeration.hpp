// Enumerations that travel as JSON strings. Declared once, next to the enum:
//
//   enum class TerminalMode { Server, Terminal };
//   POS_ENUM(TerminalMode, variant(TerminalMode::Server, "server"),
//                          variant(TerminalMode::Terminal, "terminal"));
//
// Reading is strict (exact text); from a value tree the variant may also come
// as an object with one member named by the variant, whose value is null.
// An enumeration is always written as its text, never as a number.
#pragma once

#include <array>
#include <string_view>

#include "json/codec.hpp"

namespace pos::json {

template <class E>
struct EnumVariant {
  E value;
  std::string_view text;
};

namespace fields {
template <class E>
constexpr EnumVariant<E> variant(E value, std::string_view text) {
  return EnumVariant<E>{value, text};
}
}  // namespace fields

template <class E>
concept DeclaredEnum = std::is_enum_v<E> && requires { pos_describe_enum(static_cast<const E*>(nullptr)); };

template <class E>
inline constexpr auto enum_def = pos_describe_enum(static_cast<const E*>(nullptr));

template <class E>
struct EnumCodec {
  using type = E;
  static constexpr auto variants = enum_def<E>;
  static constexpr auto build_names() {
    std::array<std::string_view, variants.size()> names{};
    for (std::size_t i = 0; i < variants.size(); ++i) names[i] = variants[i].text;
    return names;
  }
  static constexpr auto names = build_names();

  static std::string expected() { return "string or map"; }

  static const EnumVariant<E>* find(std::string_view text) {
    for (const auto& v : variants) {
      if (v.text.size() == text.size() && v.text == text) return &v;
    }
    return nullptr;
  }
  static std::string_view text_of(E e) {
    for (const auto& v : variants) {
      if (v.value == e) return v.text;
    }
    return {};
  }
  // The variant named by text, or std::nullopt.
  static std::optional<E> parse(std::string_view text) {
    const auto* v = find(text);
    return v ? std::optional<E>(v->value) : std::nullopt;
  }

  static Result<E> from_value(const Value& v) {
    if (v.is_string()) {
      const auto* found = find(v.as_string());
      if (!found) return std::unexpected(unknown_variant(v.as_string(), names));
      return found->value;
    }
    if (v.is_object()) {
      const Object& o = v.as_object();
      if (o.size() != 1) return std::unexpected(invalid_value(found_map(), "map with a single key"));
      const Member& m = *o.begin();
      const auto* found = find(m.key);
      if (!found) return std::unexpected(unknown_variant(m.key, names));
      if (!m.value.is_null()) return std::unexpected(invalid_type(found_of(m.value), "unit"));
      return found->value;
    }
    return std::unexpected(invalid_type(found_of(v), expected()));
  }

  static Result<E> from_text(TextReader& r) {
    int c = r.peek_nonws();
    std::string scratch;
    if (c == '"') {
      r.eat();
      std::string_view text = TRY(r.parse_string(scratch));
      const auto* found = find(text);
      if (!found) return std::unexpected(r.error_here(unknown_variant(text, names).message));
      return found->value;
    }
    if (c == '{') {
      TRY(r.enter());
      r.eat();
      if (r.peek_nonws() != '"') {
        if (r.peek_nonws() < 0) return std::unexpected(r.error_peek("EOF while parsing a value"));
        return std::unexpected(r.error_peek("key must be a string"));
      }
      r.eat();
      std::string_view text = TRY(r.parse_string(scratch));
      const auto* found = find(text);
      if (!found) return std::unexpected(r.error_here(unknown_variant(text, names).message));
      TRY(r.object_colon());
      if (r.peek_nonws() == 'n') {
        r.eat();
        TRY(r.parse_ident("ull"));
      } else {
        return std::unexpected(r.invalid_type_next("unit"));
      }
      int close = r.peek_nonws();
      if (close < 0) return std::unexpected(r.error_here("EOF while parsing an object"));
      if (close != '}') return std::unexpected(r.error_here("expected value"));
      r.eat();
      r.leave();
      return found->value;
    }
    if (c < 0) return std::unexpected(r.error_peek("EOF while parsing a value"));
    return std::unexpected(r.error_peek("expected value"));
  }

  static void write(std::string& out, E e) { write_string(out, text_of(e)); }
  static Value to_value(E e) { return Value(text_of(e)); }
};

template <DeclaredEnum E>
struct Codec<E> : EnumCodec<E> {};

}  // namespace pos::json

#define POS_ENUM(Type, ...)                                                   \
  [[maybe_unused]] constexpr auto pos_describe_enum(const Type*) {            \
    using namespace ::pos::json::fields;                                      \
    return std::array{__VA_ARGS__};                                           \
  }
