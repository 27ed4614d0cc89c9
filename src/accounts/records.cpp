#include "accounts/records.hpp"

namespace pos::accounts {

User user_for_answer(User user) {
  user.pin.reset();
  return user;
}

std::string user_answer_text(const User& user) { return json::to_text(user_for_answer(user)); }

std::string user_list_answer_text(std::vector<User> users) {
  for (auto& user : users) user.pin.reset();
  return json::to_text(users);
}

json::Value user_answer(const User& user) { return json::to_value(user_for_answer(user)); }

}  // namespace pos::accounts
