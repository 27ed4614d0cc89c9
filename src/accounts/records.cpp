#include "accounts/records.hpp"

namespace pos::accounts {

json::Value user_answer(const User& user) {
  auto value = json::to_value(user);
  const bool has_pin = user.pin && !user.pin->empty();
  value.as_object().set("pin", json::Value());
  value.as_object().set("has_pin", has_pin);
  return value;
}

json::Value user_list_answer(const std::vector<User>& users) {
  json::Array out;
  out.reserve(users.size());
  for (const auto& user : users) out.push_back(user_answer(user));
  return json::Value(std::move(out));
}

}  // namespace pos::accounts
