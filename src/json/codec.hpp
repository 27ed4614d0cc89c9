// Codecs: how each field type is read (from a value tree or straight from
// text), written as compact text, and turned into a value tree. A codec is a
// struct with:
//   using type = T;
//   static std::string expected();                 // the word in failure texts
//   static Result<T> from_value(const Value&);
//   static Result<T> from_text(TextReader&);
//   static void write(std::string&, const T&);
//   static Value to_value(const T&);
// Codec<T> picks the codec of a type; records and enumerations get theirs from
// their declarations (record.hpp, enumeration.hpp).
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "json/errors.hpp"
#include "json/number_format.hpp"
#include "json/text_reader.hpp"
#include "json/value.hpp"
#include "json/writer.hpp"

namespace pos::json {

template <class T, class Enable = void>
struct Codec;

// ---------------------------------------------------------------- text

struct StringCodec {
  using type = std::string;
  static std::string expected() { return "a string"; }
  static Result<std::string> from_value(const Value& v) {
    if (v.is_string()) return v.as_string();
    return std::unexpected(invalid_type(found_of(v), expected()));
  }
  static Result<std::string> from_text(TextReader& r) {
    if (r.peek_nonws() == '"') {
      r.eat();
      return r.parse_string_owned();
    }
    return std::unexpected(r.invalid_type_next(expected()));
  }
  static void write(std::string& out, const std::string& s) { write_string(out, s); }
  static Value to_value(const std::string& s) { return Value(s); }
};

template <>
struct Codec<std::string> : StringCodec {};

// ---------------------------------------------------------------- booleans

struct BoolCodec {
  using type = bool;
  static std::string expected() { return "a boolean"; }
  static Result<bool> from_value(const Value& v) {
    if (v.is_bool()) return v.as_bool();
    return std::unexpected(invalid_type(found_of(v), expected()));
  }
  static Result<bool> from_text(TextReader& r) {
    int c = r.peek_nonws();
    if (c == 't') {
      r.eat();
      TRY(r.parse_ident("rue"));
      return true;
    }
    if (c == 'f') {
      r.eat();
      TRY(r.parse_ident("alse"));
      return false;
    }
    return std::unexpected(r.invalid_type_next(expected()));
  }
  static void write(std::string& out, bool b) { out.append(b ? "true" : "false"); }
  static Value to_value(bool b) { return Value(b); }
};

template <>
struct Codec<bool> : BoolCodec {};

// ---------------------------------------------------------------- integers

template <class Int>
struct IntNameOf;
template <> struct IntNameOf<std::int64_t> { static constexpr const char* name = "i64"; };
template <> struct IntNameOf<std::int32_t> { static constexpr const char* name = "i32"; };
template <> struct IntNameOf<std::int16_t> { static constexpr const char* name = "i16"; };
template <> struct IntNameOf<std::int8_t> { static constexpr const char* name = "i8"; };
template <> struct IntNameOf<std::uint64_t> { static constexpr const char* name = "u64"; };
template <> struct IntNameOf<std::uint32_t> { static constexpr const char* name = "u32"; };
template <> struct IntNameOf<std::uint16_t> { static constexpr const char* name = "u16"; };
template <> struct IntNameOf<std::uint8_t> { static constexpr const char* name = "u8"; };

// Name is the expected word; "usize" shares u64's range under its own word.
template <class Int, class Name = IntNameOf<Int>>
struct IntCodec {
  using type = Int;
  static std::string expected() { return Name::name; }

  static Result<Int> from_u64(std::uint64_t u) {
    if (u > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) {
      return std::unexpected(invalid_value(found_u64(u), expected()));
    }
    return static_cast<Int>(u);
  }
  static Result<Int> from_i64(std::int64_t i) {
    if constexpr (std::is_unsigned_v<Int>) {
      return std::unexpected(invalid_value(found_i64(i), expected()));
    } else {
      if (i < static_cast<std::int64_t>(std::numeric_limits<Int>::min())) {
        return std::unexpected(invalid_value(found_i64(i), expected()));
      }
      return static_cast<Int>(i);
    }
  }
  static Result<Int> from_value(const Value& v) {
    switch (v.kind()) {
      case Value::Kind::UInt: return from_u64(v.as_uint());
      case Value::Kind::Int: return from_i64(v.as_int());
      default: return std::unexpected(invalid_type(found_of(v), expected()));
    }
  }
  static Result<Int> from_text(TextReader& r) {
    int c = r.peek_nonws();
    if (c == '-' || (c >= '0' && c <= '9')) {
      Number n = TRY(r.parse_number());
      Result<Int> out = n.kind == Number::Kind::UInt  ? from_u64(n.u)
                        : n.kind == Number::Kind::Int ? from_i64(n.i)
                                                      : Result<Int>(std::unexpected(invalid_type(found_real(n.d), expected())));
      if (!out) return std::unexpected(r.error_here(std::move(out.error().message)));
      return out;
    }
    return std::unexpected(r.invalid_type_next(expected()));
  }
  static void write(std::string& out, Int i) {
    if constexpr (std::is_unsigned_v<Int>) {
      append_u64(out, i);
    } else {
      append_i64(out, i);
    }
  }
  static Value to_value(Int i) {
    if constexpr (std::is_unsigned_v<Int>) {
      return Value(static_cast<std::uint64_t>(i));
    } else {
      return Value(static_cast<std::int64_t>(i));
    }
  }
};

struct UsizeName {
  static constexpr const char* name = "usize";
};
// For counts and indexes: the range of u64, named "usize" in failures.
using UsizeCodec = IntCodec<std::uint64_t, UsizeName>;

template <class Int>
struct Codec<Int, std::enable_if_t<std::is_integral_v<Int> && !std::is_same_v<Int, bool> &&
                                   !std::is_same_v<Int, char>>>
    : IntCodec<std::conditional_t<
          std::is_signed_v<Int>,
          std::conditional_t<sizeof(Int) == 8, std::int64_t,
                             std::conditional_t<sizeof(Int) == 4, std::int32_t,
                                                std::conditional_t<sizeof(Int) == 2, std::int16_t, std::int8_t>>>,
          std::conditional_t<sizeof(Int) == 8, std::uint64_t,
                             std::conditional_t<sizeof(Int) == 4, std::uint32_t,
                                                std::conditional_t<sizeof(Int) == 2, std::uint16_t, std::uint8_t>>>>> {
};

// ---------------------------------------------------------------- reals

template <class Real>
struct RealCodec {
  using type = Real;
  static std::string expected() { return sizeof(Real) == 4 ? "f32" : "f64"; }
  static Result<Real> from_value(const Value& v) {
    switch (v.kind()) {
      case Value::Kind::UInt: return static_cast<Real>(v.as_uint());
      case Value::Kind::Int: return static_cast<Real>(v.as_int());
      case Value::Kind::Real: return static_cast<Real>(v.as_real());
      default: return std::unexpected(invalid_type(found_of(v), expected()));
    }
  }
  static Result<Real> from_text(TextReader& r) {
    int c = r.peek_nonws();
    if (c == '-' || (c >= '0' && c <= '9')) {
      Number n = TRY(r.parse_number());
      switch (n.kind) {
        case Number::Kind::UInt: return static_cast<Real>(n.u);
        case Number::Kind::Int: return static_cast<Real>(n.i);
        case Number::Kind::Real: return static_cast<Real>(n.d);
      }
    }
    return std::unexpected(r.invalid_type_next(expected()));
  }
  static void write(std::string& out, Real d) {
    if (!std::isfinite(d)) {
      out.append("null");
    } else {
      append_real(out, d);
    }
  }
  static Value to_value(Real d) {
    if (!std::isfinite(d)) return Value();
    return Value(static_cast<double>(d));
  }
};

template <>
struct Codec<double> : RealCodec<double> {};
template <>
struct Codec<float> : RealCodec<float> {};

// ---------------------------------------------------------------- any value

struct ValueCodec {
  using type = Value;
  static std::string expected() { return "any valid JSON value"; }
  static Result<Value> from_value(const Value& v) { return v; }
  static Result<Value> from_text(TextReader& r) { return r.parse_value(); }
  static void write(std::string& out, const Value& v) { write_value(out, v); }
  static Value to_value(const Value& v) { return v; }
};

template <>
struct Codec<Value> : ValueCodec {};

// ---------------------------------------------------------------- optional

template <class Inner>
struct OptionalCodec {
  using type = std::optional<typename Inner::type>;
  static std::string expected() { return Inner::expected(); }
  static Result<type> from_value(const Value& v) {
    if (v.is_null()) return type();
    return type(TRY(Inner::from_value(v)));
  }
  static Result<type> from_text(TextReader& r) {
    if (r.peek_nonws() == 'n') {
      r.eat();
      TRY(r.parse_ident("ull"));
      return type();
    }
    return type(TRY(Inner::from_text(r)));
  }
  static void write(std::string& out, const type& v) {
    if (v) {
      Inner::write(out, *v);
    } else {
      out.append("null");
    }
  }
  static Value to_value(const type& v) { return v ? Inner::to_value(*v) : Value(); }
};

template <class T>
struct Codec<std::optional<T>> : OptionalCodec<Codec<T>> {};

// ---------------------------------------------------------------- lists

// A list announced as huge gets no more than this reserved before its
// elements exist.
inline constexpr std::size_t kMaxReserveBytes = 1 << 20;

template <class Elem>
struct ListCodec {
  using type = std::vector<typename Elem::type>;
  static std::string expected() { return "a sequence"; }
  static Result<type> from_value(const Value& v) {
    if (!v.is_array()) return std::unexpected(invalid_type(found_of(v), expected()));
    const Array& a = v.as_array();
    type out;
    out.reserve(std::min(a.size(), kMaxReserveBytes / sizeof(typename Elem::type)));
    for (const Value& e : a) out.push_back(TRY(Elem::from_value(e)));
    return out;
  }
  static Result<type> from_text(TextReader& r) {
    if (r.peek_nonws() != '[') return std::unexpected(r.invalid_type_next(expected()));
    TRY(r.enter());
    r.eat();
    type out;
    bool first = true;
    while (TRY(r.has_next_element(first))) out.push_back(TRY(Elem::from_text(r)));
    r.eat();
    r.leave();
    return out;
  }
  static void write(std::string& out, const type& list) {
    out.push_back('[');
    bool first = true;
    for (const auto& e : list) {
      if (!first) out.push_back(',');
      first = false;
      Elem::write(out, e);
    }
    out.push_back(']');
  }
  static Value to_value(const type& list) {
    Array a;
    a.reserve(list.size());
    for (const auto& e : list) a.push_back(Elem::to_value(e));
    return Value(std::move(a));
  }
};

template <class T, class A>
struct Codec<std::vector<T, A>, std::enable_if_t<std::is_same_v<A, std::allocator<T>>>> : ListCodec<Codec<T>> {};

// ---------------------------------------------------------------- text-keyed maps

template <class MapType, class Elem>
struct MapCodec {
  using type = MapType;
  static std::string expected() { return "a map"; }
  static Result<type> from_value(const Value& v) {
    if (!v.is_object()) return std::unexpected(invalid_type(found_of(v), expected()));
    type out;
    for (const auto& m : v.as_object()) out.insert_or_assign(m.key, TRY(Elem::from_value(m.value)));
    return out;
  }
  static Result<type> from_text(TextReader& r) {
    if (r.peek_nonws() != '{') return std::unexpected(r.invalid_type_next(expected()));
    TRY(r.enter());
    r.eat();
    type out;
    bool first = true;
    while (TRY(r.has_next_key(first))) {
      r.eat();
      std::string key = TRY(r.parse_string_owned());
      TRY(r.object_colon());
      out.insert_or_assign(std::move(key), TRY(Elem::from_text(r)));
    }
    r.eat();
    r.leave();
    return out;
  }
  static void write(std::string& out, const type& map) {
    out.push_back('{');
    bool first = true;
    for (const auto& [key, value] : map) {
      if (!first) out.push_back(',');
      first = false;
      write_string(out, key);
      out.push_back(':');
      Elem::write(out, value);
    }
    out.push_back('}');
  }
  static Value to_value(const type& map) {
    std::vector<Member> members;
    members.reserve(map.size());
    for (const auto& [key, value] : map) members.push_back(Member{key, Elem::to_value(value)});
    return Value(Object::from_unsorted(std::move(members)));
  }
};

template <class T>
struct Codec<std::map<std::string, T>> : MapCodec<std::map<std::string, T>, Codec<T>> {};
template <class T>
struct Codec<std::unordered_map<std::string, T>> : MapCodec<std::unordered_map<std::string, T>, Codec<T>> {};

// ---------------------------------------------------------------- fixed-size groups

// Reads a fixed number of positional elements: from a value tree a short
// array fails with the position of the first missing element and a long one
// with its length; from text a surplus element is a trailing character.
template <class Derived, std::size_t N>
struct PositionalCodec {
  template <class ReadAt>
  static Result<void> read_value(const Value& v, ReadAt&& read_at) {
    if (!v.is_array()) return std::unexpected(invalid_type(found_of(v), Derived::expected()));
    const Array& a = v.as_array();
    for (std::size_t k = 0; k < N; ++k) {
      if (k >= a.size()) return std::unexpected(invalid_length(k, Derived::expected()));
      TRY(read_at(k, a[k]));
    }
    if (a.size() > N) return std::unexpected(invalid_length(a.size(), "fewer elements in array"));
    return {};
  }
  template <class ReadAt>
  static Result<void> read_text(TextReader& r, ReadAt&& read_at) {
    if (r.peek_nonws() != '[') return std::unexpected(r.invalid_type_next(Derived::expected()));
    TRY(r.enter());
    r.eat();
    bool first = true;
    for (std::size_t k = 0; k < N; ++k) {
      if (!TRY(r.has_next_element(first))) {
        return std::unexpected(r.place_after_container(invalid_length(k, Derived::expected()), ']'));
      }
      TRY(read_at(k, r));
    }
    TRY(r.end_seq());
    r.leave();
    return {};
  }
};

template <class... Ts>
struct TupleTypeOf {
  using type = std::tuple<Ts...>;
};
template <class A, class B>
struct TupleTypeOf<A, B> {
  using type = std::pair<A, B>;
};

// Pairs read into std::pair, larger groups into std::tuple.
template <class... Elems>
struct TupleCodec : PositionalCodec<TupleCodec<Elems...>, sizeof...(Elems)> {
  static constexpr std::size_t N = sizeof...(Elems);
  using type = typename TupleTypeOf<typename Elems::type...>::type;
  using Base = PositionalCodec<TupleCodec<Elems...>, N>;
  static std::string expected() { return "a tuple of size " + std::to_string(N); }

  template <class Source>
  static Result<void> read_one(type& out, std::size_t k, Source& src) {
    Result<void> result;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((k == I ? (void)(result = read_into<I, std::tuple_element_t<I, std::tuple<Elems...>>>(out, src)) : void()), ...);
    }(std::make_index_sequence<N>{});
    return result;
  }
  template <std::size_t I, class Elem, class Source>
  static Result<void> read_into(type& out, Source& src) {
    if constexpr (std::is_same_v<Source, TextReader>) {
      std::get<I>(out) = TRY(Elem::from_text(src));
    } else {
      std::get<I>(out) = TRY(Elem::from_value(src));
    }
    return {};
  }
  static Result<type> from_value(const Value& v) {
    type out{};
    TRY(Base::read_value(v, [&](std::size_t k, const Value& e) { return read_one(out, k, e); }));
    return out;
  }
  static Result<type> from_text(TextReader& r) {
    type out{};
    TRY(Base::read_text(r, [&](std::size_t k, TextReader& rr) { return read_one(out, k, rr); }));
    return out;
  }
  static void write(std::string& out, const type& t) {
    out.push_back('[');
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((out.append(I == 0 ? "" : ","), std::tuple_element_t<I, std::tuple<Elems...>>::write(out, std::get<I>(t))), ...);
    }(std::make_index_sequence<N>{});
    out.push_back(']');
  }
  static Value to_value(const type& t) {
    Array a;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (a.push_back(std::tuple_element_t<I, std::tuple<Elems...>>::to_value(std::get<I>(t))), ...);
    }(std::make_index_sequence<N>{});
    return Value(std::move(a));
  }
};

template <class A, class B>
struct Codec<std::pair<A, B>> : TupleCodec<Codec<A>, Codec<B>> {};
template <class... Ts>
struct Codec<std::tuple<Ts...>> : TupleCodec<Codec<Ts>...> {};

template <class Elem, std::size_t N>
struct FixedArrayCodec : PositionalCodec<FixedArrayCodec<Elem, N>, N> {
  using type = std::array<typename Elem::type, N>;
  using Base = PositionalCodec<FixedArrayCodec<Elem, N>, N>;
  static std::string expected() { return "an array of length " + std::to_string(N); }
  static Result<type> from_value(const Value& v) {
    type out{};
    TRY(Base::read_value(v, [&](std::size_t k, const Value& e) -> Result<void> {
      out[k] = TRY(Elem::from_value(e));
      return {};
    }));
    return out;
  }
  static Result<type> from_text(TextReader& r) {
    type out{};
    TRY(Base::read_text(r, [&](std::size_t k, TextReader& rr) -> Result<void> {
      out[k] = TRY(Elem::from_text(rr));
      return {};
    }));
    return out;
  }
  static void write(std::string& out, const type& a) { ListCodec<Elem>::write(out, std::vector(a.begin(), a.end())); }
  static Value to_value(const type& a) { return ListCodec<Elem>::to_value(std::vector(a.begin(), a.end())); }
};

template <class T, std::size_t N>
struct Codec<std::array<T, N>> : FixedArrayCodec<Codec<T>, N> {};

}  // namespace pos::json
