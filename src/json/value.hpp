// The JSON value tree. Numbers keep their kind (non-negative integer, negative
// integer, real) and objects keep their keys in ascending byte order, so a
// value written back is byte-identical however its source text ordered keys.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pos::json {

class Value;
struct Member;

using Array = std::vector<Value>;

// An object's members, sorted by key bytes, each key once.
class Object {
 public:
  Object() = default;

  std::size_t size() const { return members_.size(); }
  bool empty() const { return members_.empty(); }
  auto begin() const { return members_.cbegin(); }
  auto end() const { return members_.cend(); }
  auto begin() { return members_.begin(); }
  auto end() { return members_.end(); }

  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  bool contains(std::string_view key) const { return find(key) != nullptr; }

  // Sets key to value, replacing an existing member (last write wins).
  Value& set(std::string key, Value value);
  // Removes key; true when it was present.
  bool erase(std::string_view key);

  // Builds from members in any order; a key met twice keeps its last value.
  static Object from_unsorted(std::vector<Member> members);

  const std::vector<Member>& members() const { return members_; }

  friend bool operator==(const Object& a, const Object& b);

 private:
  std::vector<Member> members_;
};

class Value {
 public:
  enum class Kind : std::uint8_t { Null, Bool, UInt, Int, Real, String, Array, Object };

  Value() noexcept : kind_(Kind::Null), u_(0) {}
  Value(std::nullptr_t) noexcept : Value() {}
  Value(bool b) noexcept : kind_(Kind::Bool), b_(b) {}
  // Integers: a non-negative value is always held as the unsigned kind, as the
  // parser does, so equal numbers compare equal however they were made.
  Value(std::int64_t i) noexcept;
  Value(std::uint64_t u) noexcept : kind_(Kind::UInt), u_(u) {}
  Value(int i) noexcept : Value(static_cast<std::int64_t>(i)) {}
  Value(unsigned u) noexcept : Value(static_cast<std::uint64_t>(u)) {}
  Value(long long i) noexcept : Value(static_cast<std::int64_t>(i)) {}
  Value(unsigned long long u) noexcept : Value(static_cast<std::uint64_t>(u)) {}
  Value(double d) noexcept : kind_(Kind::Real), d_(d) {}
  Value(const char* s) : kind_(Kind::String) { new (&s_) std::string(s); }
  Value(std::string_view s) : kind_(Kind::String) { new (&s_) std::string(s); }
  Value(std::string s) noexcept : kind_(Kind::String) { new (&s_) std::string(std::move(s)); }
  Value(Array a) noexcept : kind_(Kind::Array) { new (&a_) Array(std::move(a)); }
  Value(Object o) noexcept : kind_(Kind::Object) { new (&o_) Object(std::move(o)); }

  Value(const Value& other);
  Value(Value&& other) noexcept : kind_(Kind::Null), u_(0) { move_from(std::move(other)); }
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  ~Value() {
    if (kind_ >= Kind::String) destroy_heavy();
  }

  // An object from key/value pairs (keys sorted, last duplicate wins).
  static Value object(std::initializer_list<std::pair<std::string_view, Value>> members);
  static Value array(std::initializer_list<Value> elements);

  Kind kind() const { return kind_; }
  bool is_null() const { return kind_ == Kind::Null; }
  bool is_bool() const { return kind_ == Kind::Bool; }
  bool is_number() const { return kind_ == Kind::UInt || kind_ == Kind::Int || kind_ == Kind::Real; }
  bool is_integer() const { return kind_ == Kind::UInt || kind_ == Kind::Int; }
  bool is_string() const { return kind_ == Kind::String; }
  bool is_array() const { return kind_ == Kind::Array; }
  bool is_object() const { return kind_ == Kind::Object; }

  // Unchecked accessors: the caller has looked at kind() first.
  bool as_bool() const { return b_; }
  std::uint64_t as_uint() const { return u_; }
  std::int64_t as_int() const { return i_; }
  double as_real() const { return d_; }
  const std::string& as_string() const { return s_; }
  std::string& as_string() { return s_; }
  const Array& as_array() const { return a_; }
  Array& as_array() { return a_; }
  const Object& as_object() const { return o_; }
  Object& as_object() { return o_; }

  // Checked conveniences for code that inspects loosely shaped values.
  std::optional<std::int64_t> get_i64() const;
  std::optional<std::uint64_t> get_u64() const;
  std::optional<double> get_f64() const;
  std::optional<bool> get_bool() const;
  const std::string* get_string() const { return kind_ == Kind::String ? &s_ : nullptr; }
  // Member of an object; nullptr for a missing key or when this is no object.
  const Value* get(std::string_view key) const {
    return kind_ == Kind::Object ? o_.find(key) : nullptr;
  }

  friend bool operator==(const Value& a, const Value& b);

 private:
  void destroy() noexcept {
    if (kind_ >= Kind::String) destroy_heavy();
    kind_ = Kind::Null;
    u_ = 0;
  }
  void destroy_heavy() noexcept;
  void copy_from(const Value& other);
  void move_from(Value&& other) noexcept {
    switch (other.kind_) {
      case Kind::String: new (&s_) std::string(std::move(other.s_)); break;
      case Kind::Array: new (&a_) Array(std::move(other.a_)); break;
      case Kind::Object: new (&o_) Object(std::move(other.o_)); break;
      default: u_ = other.u_; break;
    }
    kind_ = other.kind_;
    other.destroy();
  }

  Kind kind_;
  union {
    bool b_;
    std::uint64_t u_;
    std::int64_t i_;
    double d_;
    std::string s_;
    Array a_;
    Object o_;
  };
};

struct Member {
  std::string key;
  Value value;
  friend bool operator==(const Member&, const Member&) = default;
};

// Builders of values from program texts; none fails.
Value json_value_from_str(std::string_view text);
Value json_value_from_opt_str(const std::optional<std::string>& text);
Value json_value_from_map(const std::map<std::string, Value>& map);

}  // namespace pos::json
