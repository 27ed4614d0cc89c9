#include "json/value.hpp"

#include <algorithm>

namespace pos::json {

namespace {

struct KeyLess {
  bool operator()(const Member& m, std::string_view key) const { return std::string_view(m.key) < key; }
};

}  // namespace

const Value* Object::find(std::string_view key) const {
  auto it = std::lower_bound(members_.begin(), members_.end(), key, KeyLess{});
  if (it != members_.end() && it->key == key) return &it->value;
  return nullptr;
}

Value* Object::find(std::string_view key) {
  return const_cast<Value*>(static_cast<const Object*>(this)->find(key));
}

Value& Object::set(std::string key, Value value) {
  auto it = std::lower_bound(members_.begin(), members_.end(), std::string_view(key), KeyLess{});
  if (it != members_.end() && it->key == key) {
    it->value = std::move(value);
    return it->value;
  }
  it = members_.insert(it, Member{std::move(key), std::move(value)});
  return it->value;
}

bool Object::erase(std::string_view key) {
  auto it = std::lower_bound(members_.begin(), members_.end(), key, KeyLess{});
  if (it == members_.end() || it->key != key) return false;
  members_.erase(it);
  return true;
}

Object Object::from_unsorted(std::vector<Member> members) {
  Object out;
  auto less = [](const Member& a, const Member& b) { return a.key < b.key; };
  bool strictly_sorted = true;
  for (std::size_t k = 1; k < members.size() && strictly_sorted; ++k) {
    strictly_sorted = members[k - 1].key < members[k].key;
  }
  if (!strictly_sorted && members.size() <= 64) {
    // Sort small indexes instead of the members themselves, then move each
    // member once into place; insertion sort is stable, so of equal keys the
    // last in text order comes last and wins.
    std::uint8_t order[64];
    const std::size_t n = members.size();
    for (std::size_t k = 0; k < n; ++k) order[k] = static_cast<std::uint8_t>(k);
    for (std::size_t k = 1; k < n; ++k) {
      std::uint8_t moving = order[k];
      std::size_t j = k;
      for (; j > 0 && members[moving].key < members[order[j - 1]].key; --j) order[j] = order[j - 1];
      order[j] = moving;
    }
    std::vector<Member> sorted;
    sorted.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
      Member& m = members[order[k]];
      if (!sorted.empty() && sorted.back().key == m.key) {
        sorted.back().value = std::move(m.value);
      } else {
        sorted.push_back(std::move(m));
      }
    }
    members = std::move(sorted);
  } else if (!strictly_sorted) {
    std::stable_sort(members.begin(), members.end(), less);
    std::size_t write = 0;
    for (std::size_t read = 0; read < members.size(); ++read) {
      if (write > 0 && members[write - 1].key == members[read].key) {
        members[write - 1].value = std::move(members[read].value);
      } else {
        if (write != read) members[write] = std::move(members[read]);
        ++write;
      }
    }
    members.resize(write);
  }
  out.members_ = std::move(members);
  return out;
}

bool operator==(const Object& a, const Object& b) { return a.members_ == b.members_; }

Value::Value(std::int64_t i) noexcept {
  if (i >= 0) {
    kind_ = Kind::UInt;
    u_ = static_cast<std::uint64_t>(i);
  } else {
    kind_ = Kind::Int;
    i_ = i;
  }
}

Value::Value(const Value& other) : kind_(Kind::Null), u_(0) { copy_from(other); }


Value& Value::operator=(const Value& other) {
  if (this != &other) {
    Value copy(other);
    destroy();
    move_from(std::move(copy));
  }
  return *this;
}

Value& Value::operator=(Value&& other) noexcept {
  if (this != &other) {
    // The source may live inside this value (v = std::move(v.as_array()[0])).
    Value tmp;
    tmp.move_from(std::move(other));
    destroy();
    move_from(std::move(tmp));
  }
  return *this;
}


void Value::destroy_heavy() noexcept {
  switch (kind_) {
    case Kind::String: s_.~basic_string(); break;
    case Kind::Array: a_.~Array(); break;
    case Kind::Object: o_.~Object(); break;
    default: break;
  }
}

void Value::copy_from(const Value& other) {
  switch (other.kind_) {
    case Kind::String: new (&s_) std::string(other.s_); break;
    case Kind::Array: new (&a_) Array(other.a_); break;
    case Kind::Object: new (&o_) Object(other.o_); break;
    default: u_ = other.u_; break;
  }
  kind_ = other.kind_;
}


Value Value::object(std::initializer_list<std::pair<std::string_view, Value>> members) {
  std::vector<Member> list;
  list.reserve(members.size());
  for (const auto& [key, value] : members) list.push_back(Member{std::string(key), value});
  return Value(Object::from_unsorted(std::move(list)));
}

Value Value::array(std::initializer_list<Value> elements) { return Value(Array(elements)); }

std::optional<std::int64_t> Value::get_i64() const {
  if (kind_ == Kind::Int) return i_;
  if (kind_ == Kind::UInt && u_ <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(u_);
  return std::nullopt;
}

std::optional<std::uint64_t> Value::get_u64() const {
  if (kind_ == Kind::UInt) return u_;
  return std::nullopt;
}

std::optional<double> Value::get_f64() const {
  switch (kind_) {
    case Kind::UInt: return static_cast<double>(u_);
    case Kind::Int: return static_cast<double>(i_);
    case Kind::Real: return d_;
    default: return std::nullopt;
  }
}

std::optional<bool> Value::get_bool() const {
  if (kind_ == Kind::Bool) return b_;
  return std::nullopt;
}

bool operator==(const Value& a, const Value& b) {
  if (a.kind_ != b.kind_) return false;
  switch (a.kind_) {
    case Value::Kind::Null: return true;
    case Value::Kind::Bool: return a.b_ == b.b_;
    case Value::Kind::UInt: return a.u_ == b.u_;
    case Value::Kind::Int: return a.i_ == b.i_;
    case Value::Kind::Real: return a.d_ == b.d_;
    case Value::Kind::String: return a.s_ == b.s_;
    case Value::Kind::Array: return a.a_ == b.a_;
    case Value::Kind::Object: return a.o_ == b.o_;
  }
  return false;
}

Value json_value_from_str(std::string_view text) { return Value(text); }

Value json_value_from_opt_str(const std::optional<std::string>& text) {
  return text ? Value(*text) : Value();
}

Value json_value_from_map(const std::map<std::string, Value>& map) {
  std::vector<Member> members;
  members.reserve(map.size());
  for (const auto& [key, value] : map) members.push_back(Member{key, value});
  // std::map already orders keys by byte value.
  return Value(Object::from_unsorted(std::move(members)));
}

}  // namespace pos::json
