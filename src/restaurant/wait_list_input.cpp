#include "restaurant/wait_list_record.hpp"

namespace pos::restaurant {
namespace {

std::optional<std::string> text_key(const json::Value& object, std::string_view key) {
  const json::Value* v = object.get(key);
  if (v == nullptr) return std::nullopt;
  if (const std::string* s = v->get_string()) return *s;
  return std::nullopt;
}

std::optional<std::int64_t> integer_key(const json::Value& object, std::string_view key) {
  const json::Value* v = object.get(key);
  if (v == nullptr || !v->is_integer()) return std::nullopt;
  return v->get_i64();
}

}  // namespace

WaitListInput read_wait_list_input(const json::Value& value) {
  WaitListInput in;
  if (!value.is_object()) return in;
  in.customer_name = text_key(value, "customer_name");
  in.phone = text_key(value, "phone");
  in.party_size = integer_key(value, "party_size");
  in.quoted_minutes = integer_key(value, "quoted_minutes");
  in.notes = text_key(value, "notes");
  in.linked_reservation_id = integer_key(value, "linked_reservation_id");
  return in;
}

}  // namespace pos::restaurant
