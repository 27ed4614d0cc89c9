// The one generic reader and writer behind every declared record (record.hpp).
#pragma once

#include <bitset>
#include <cstring>

#include "json/codec.hpp"

namespace pos::json {

template <class T>
struct RecordCodec {
  using type = T;
  static constexpr const auto& def = record_def<T>;
  using Fields = std::remove_cvref_t<decltype(def.fields)>;
  static constexpr std::size_t N = std::tuple_size_v<Fields>;

  static std::string expected() { return "struct " + std::string(def.name); }
  static std::string expected_length() {
    return "struct " + std::string(def.name) + " with " + std::to_string(N) + (N == 1 ? " element" : " elements");
  }

  // ------------------------------------------------------------ keys

  struct KeyEntry {
    std::string_view key;
    std::size_t index;
  };

  static constexpr std::size_t key_count() {
    std::size_t n = 0;
    std::apply([&](const auto&... f) { ((n += 1 + f.alias_count), ...); }, def.fields);
    return n;
  }

  static constexpr auto build_keys() {
    std::array<KeyEntry, key_count()> keys{};
    std::size_t k = 0;
    std::size_t index = 0;
    std::apply(
        [&](const auto&... f) {
          (([&] {
             keys[k++] = KeyEntry{f.key, index};
             for (std::size_t a = 0; a < f.alias_count; ++a) keys[k++] = KeyEntry{f.aliases[a], index};
             ++index;
           }()),
           ...);
        },
        def.fields);
    return keys;
  }
  static constexpr auto keys = build_keys();

  static constexpr auto build_primary_names() {
    std::array<std::string_view, N> names{};
    std::size_t k = 0;
    std::apply([&](const auto&... f) { ((names[k++] = f.key), ...); }, def.fields);
    return names;
  }
  static constexpr auto primary_names = build_primary_names();

  // Keys are compared whole: length first, then the bytes.
  static int match(std::string_view key) {
    for (const auto& entry : keys) {
      if (entry.key.size() == key.size() && std::memcmp(entry.key.data(), key.data(), key.size()) == 0) {
        return static_cast<int>(entry.index);
      }
    }
    return -1;
  }

  template <class Fn>
  static Result<void> visit_field(std::size_t index, Fn&& fn) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) -> Result<void> {
      Result<void> result;
      ((index == I ? (void)(result = fn(std::get<I>(def.fields))) : void()), ...);
      return result;
    }(std::make_index_sequence<N>{});
  }

  // Fields not met take their absent value; the first required one fails.
  static Result<void> fill_missing(T& out, const std::bitset<N>& seen) {
    Result<void> result;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (([&] {
         if (!result || seen[I]) return;
         const auto& f = std::get<I>(def.fields);
         using F = std::remove_cvref_t<decltype(f)>;
         if constexpr (F::has_default) {
           out.*(f.member) = f.default_of();
         } else if constexpr (F::is_optional) {
           out.*(f.member) = typename F::member_type{};
         } else {
           result = std::unexpected(missing_field(f.key));
         }
       }()),
       ...);
    }(std::make_index_sequence<N>{});
    return result;
  }

  // ------------------------------------------------------------ from a value tree

  static Result<T> from_value(const Value& v) {
    if (v.is_object()) return read_object(v.as_object());
    if (v.is_array()) return read_array(v.as_array());
    return std::unexpected(invalid_type(found_of(v), expected()));
  }

  static Result<T> read_object(const Object& object) {
    T out{};
    std::bitset<N> seen;
    for (const Member& m : object) {
      int index = match(m.key);
      if (index < 0) {
        if (def.deny_unknown) return std::unexpected(unknown_field(m.key, primary_names));
        continue;
      }
      if (seen[static_cast<std::size_t>(index)]) {
        return std::unexpected(duplicate_field(primary_names[static_cast<std::size_t>(index)]));
      }
      seen.set(static_cast<std::size_t>(index));
      TRY(visit_field(static_cast<std::size_t>(index), [&](const auto& f) -> Result<void> {
        using F = std::remove_cvref_t<decltype(f)>;
        out.*(f.member) = TRY(F::codec::from_value(m.value));
        return {};
      }));
    }
    TRY(fill_missing(out, seen));
    return out;
  }

  static Result<T> read_array(const Array& array) {
    T out{};
    Result<void> result;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (([&] {
         if (!result) return;
         const auto& f = std::get<I>(def.fields);
         using F = std::remove_cvref_t<decltype(f)>;
         if (I < array.size()) {
           auto value = F::codec::from_value(array[I]);
           if (!value) {
             result = std::unexpected(std::move(value).error());
             return;
           }
           out.*(f.member) = std::move(*value);
         } else if constexpr (F::has_default) {
           out.*(f.member) = f.default_of();
         } else {
           result = std::unexpected(invalid_length(I, expected_length()));
         }
       }()),
       ...);
    }(std::make_index_sequence<N>{});
    TRY(std::move(result));
    if (array.size() > N) return std::unexpected(invalid_length(array.size(), "fewer elements in array"));
    return out;
  }

  // ------------------------------------------------------------ from text

  static Result<T> from_text(TextReader& r) {
    int c = r.peek_nonws();
    if (c == '{') return read_object_text(r);
    if (c == '[') return read_array_text(r);
    return std::unexpected(r.invalid_type_next(expected()));
  }

  static Result<T> read_object_text(TextReader& r) {
    TRY(r.enter());
    r.eat();
    T out{};
    std::bitset<N> seen;
    std::string scratch;
    bool first = true;
    while (TRY(r.has_next_key(first))) {
      r.eat();
      std::string_view key = TRY(r.parse_string(scratch));
      int index = match(key);
      if (index < 0) {
        if (def.deny_unknown) return std::unexpected(r.place_after_container(unknown_field(key, primary_names), '}'));
        TRY(r.object_colon());
        TRY(r.skip_value());
        continue;
      }
      auto at = static_cast<std::size_t>(index);
      if (seen[at]) return std::unexpected(r.place_after_container(duplicate_field(primary_names[at]), '}'));
      TRY(r.object_colon());
      TRY(visit_field(at, [&](const auto& f) -> Result<void> {
        using F = std::remove_cvref_t<decltype(f)>;
        out.*(f.member) = TRY(F::codec::from_text(r));
        return {};
      }));
      seen.set(at);
    }
    r.eat();
    r.leave();
    if (auto filled = fill_missing(out, seen); !filled) {
      return std::unexpected(r.error_here(std::move(filled.error().message)));
    }
    return out;
  }

  static Result<T> read_array_text(TextReader& r) {
    TRY(r.enter());
    r.eat();
    T out{};
    Result<void> result;
    bool first = true;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (([&] {
         if (!result) return;
         const auto& f = std::get<I>(def.fields);
         using F = std::remove_cvref_t<decltype(f)>;
         auto more = r.has_next_element(first);
         if (!more) {
           result = std::unexpected(std::move(more).error());
           return;
         }
         if (*more) {
           auto value = F::codec::from_text(r);
           if (!value) {
             result = std::unexpected(std::move(value).error());
             return;
           }
           out.*(f.member) = std::move(*value);
         } else if constexpr (F::has_default) {
           out.*(f.member) = f.default_of();
         } else {
           result = std::unexpected(r.place_after_container(invalid_length(I, expected_length()), ']'));
         }
       }()),
       ...);
    }(std::make_index_sequence<N>{});
    TRY(std::move(result));
    TRY(r.end_seq());
    r.leave();
    return out;
  }

  // ------------------------------------------------------------ writing

  template <class F>
  static bool skipped(const F& f, const T& t) {
    if constexpr (requires { (t.*(f.member)).has_value(); }) {
      return f.skip_none && !(t.*(f.member)).has_value();
    } else {
      return false;
    }
  }

  static void write(std::string& out, const T& t) {
    out.push_back('{');
    bool first = true;
    std::apply(
        [&](const auto&... f) {
          (([&] {
             if (skipped(f, t)) return;
             if (!first) out.push_back(',');
             first = false;
             out.push_back('"');
             out.append(f.key);
             out.append("\":");
             std::remove_cvref_t<decltype(f)>::codec::write(out, t.*(f.member));
           }()),
           ...);
        },
        def.fields);
    out.push_back('}');
  }

  static Value to_value(const T& t) {
    std::vector<Member> members;
    members.reserve(N);
    std::apply(
        [&](const auto&... f) {
          (([&] {
             if (skipped(f, t)) return;
             members.push_back(Member{std::string(f.key), std::remove_cvref_t<decltype(f)>::codec::to_value(t.*(f.member))});
           }()),
           ...);
        },
        def.fields);
    return Value(Object::from_unsorted(std::move(members)));
  }
};

}  // namespace pos::json
