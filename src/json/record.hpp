// Record declarations. A record is declared once, as its fields in declaration
// order, next to its struct:
//
//   struct Category { std::optional<std::int64_t> id; std::string name; };
//   POS_RECORD(Category, "Category",
//              field("id", &Category::id, optional),
//              field("name", &Category::name, required));
//
// and Codec<Category> then reads it from a value tree (object or positional
// array form), straight from text, writes it in declaration order and turns it
// into a value tree. Presence: `required`; `optional` (absent or null reads as
// none; still needs its element in the array form); `defaulted(v)`,
// `default_value` (the member type's empty value) and `defaulted_by(fn)` (absent
// takes the default in both forms). Field modifiers: `.alias("other_key")`,
// `.skip_if_none()` (the writer leaves the key out when the value is none).
// POS_RECORD_STRICT refuses keys that name no field.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "json/codec.hpp"

namespace pos::json {

// ---------------------------------------------------------------- presence

struct Required {};
struct OptionalPresence {};
template <class V>
struct Defaulted {
  V value;
};
struct DefaultValue {};
template <class F>
struct DefaultedBy {
  F fn;
};

namespace fields {

inline constexpr Required required{};
inline constexpr OptionalPresence optional{};
inline constexpr DefaultValue default_value{};
template <class V>
constexpr Defaulted<V> defaulted(V v) {
  return Defaulted<V>{v};
}
template <class F>
constexpr DefaultedBy<F> defaulted_by(F fn) {
  return DefaultedBy<F>{fn};
}

}  // namespace fields

// ---------------------------------------------------------------- fields

inline constexpr std::size_t kMaxAliases = 3;

template <class Owner, class Member, class C, class P>
struct Field {
  using owner_type = Owner;
  using member_type = Member;
  using codec = C;
  using presence_type = P;

  std::string_view key;
  Member Owner::*member;
  P presence;
  std::array<std::string_view, kMaxAliases> aliases{};
  std::size_t alias_count = 0;
  bool skip_none = false;

  constexpr Field alias(std::string_view other) const {
    Field f = *this;
    f.aliases[f.alias_count++] = other;
    return f;
  }
  constexpr Field skip_if_none() const {
    Field f = *this;
    f.skip_none = true;
    return f;
  }

  static constexpr bool has_default = !std::is_same_v<P, Required> && !std::is_same_v<P, OptionalPresence>;
  static constexpr bool is_optional = std::is_same_v<P, OptionalPresence>;

  // The value an absent key gives, for defaulted fields.
  Member default_of() const {
    if constexpr (std::is_same_v<P, DefaultValue>) {
      return Member{};
    } else if constexpr (requires { presence.fn; }) {
      return presence.fn();
    } else {
      return Member(presence.value);
    }
  }
};

namespace fields {

template <class C = void, class Owner, class Member, class P>
constexpr auto field(std::string_view key, Member Owner::*member, P presence) {
  using codec = std::conditional_t<std::is_void_v<C>, Codec<Member>, C>;
  static_assert(!std::is_same_v<P, OptionalPresence> || requires(Member m) { m.has_value(); },
                "an optional field must hold a std::optional");
  return Field<Owner, Member, codec, P>{key, member, presence};
}

}  // namespace fields

// ---------------------------------------------------------------- record definitions

template <class T, class Fields>
struct RecordDef {
  std::string_view name;
  Fields fields;
  bool deny_unknown = false;
};

template <class T, class... Fs>
constexpr RecordDef<T, std::tuple<Fs...>> make_record_def(std::string_view name, bool deny_unknown, Fs... fs) {
  return RecordDef<T, std::tuple<Fs...>>{name, std::tuple<Fs...>{fs...}, deny_unknown};
}

template <class T>
concept DeclaredRecord = requires { pos_describe_record(static_cast<const T*>(nullptr)); };

template <class T>
inline constexpr auto record_def = pos_describe_record(static_cast<const T*>(nullptr));

template <class T>
struct RecordCodec;

template <DeclaredRecord T>
struct Codec<T> : RecordCodec<T> {};

}  // namespace pos::json

#define POS_RECORD_IMPL(Type, Name, Deny, ...)                                      \
  [[maybe_unused]] constexpr auto pos_describe_record(const Type*) {                 \
    using namespace ::pos::json::fields;                                             \
    return ::pos::json::make_record_def<Type>(Name, Deny __VA_OPT__(, ) __VA_ARGS__); \
  }

// Declares a record; unknown keys are skipped.
#define POS_RECORD(Type, Name, ...) POS_RECORD_IMPL(Type, Name, false __VA_OPT__(, ) __VA_ARGS__)
// Declares a record that refuses keys naming none of its fields.
#define POS_RECORD_STRICT(Type, Name, ...) POS_RECORD_IMPL(Type, Name, true __VA_OPT__(, ) __VA_ARGS__)

#include "json/record_codec.hpp"
