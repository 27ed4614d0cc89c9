// The records of staff accounts as they travel to and from the user interface.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"

namespace pos::accounts {

// One staff account (a row of `users`). `pin` holds the stored PIN hash and
// never leaves the core in an answer (see user_answer).
struct User {
  std::optional<std::int64_t> id;
  std::string name;
  std::string role;
  std::optional<std::string> pin;
  std::optional<std::int32_t> pin_length;
  bool active = true;
  std::optional<std::string> created_at;

  friend bool operator==(const User&, const User&) = default;
};
POS_RECORD(User, "User",
           field("id", &User::id, optional),
           field("name", &User::name, required),
           field("role", &User::role, required),
           field("pin", &User::pin, optional),
           field("pin_length", &User::pin_length, optional),
           field("active", &User::active, required),
           field("created_at", &User::created_at, optional));

// An account as answered to callers: the seven keys of `User` in their order,
// with "pin" always null — the stored hash never leaves the core; the sign-in
// screen learns from "pin_length" which accounts need a PIN.
User user_for_answer(User user);
std::string user_answer_text(const User& user);
std::string user_list_answer_text(std::vector<User> users);
// The same as a value tree (keys in byte order), for answers that are
// assembled further.
json::Value user_answer(const User& user);

// The state of an account's PIN entry, answered by sign-in and the lock-out query.
struct PinStatus {
  bool valid = false;
  bool locked = false;
  std::int64_t locked_seconds = 0;
  std::uint32_t failed_attempts = 0;
  std::uint32_t attempts_remaining = 0;
  bool needs_migration = false;

  friend bool operator==(const PinStatus&, const PinStatus&) = default;
};
POS_RECORD(PinStatus, "PinStatus",
           field("valid", &PinStatus::valid, required),
           field("locked", &PinStatus::locked, required),
           field("locked_seconds", &PinStatus::locked_seconds, required),
           field("failed_attempts", &PinStatus::failed_attempts, required),
           field("attempts_remaining", &PinStatus::attempts_remaining, required),
           field("needs_migration", &PinStatus::needs_migration, required));

// One role's baseline together with the whole key catalogue.
struct RolePermissionDefaults {
  std::string role;
  std::vector<std::string> defaults;
  std::vector<std::string> catalog;
  bool grants_everything = false;
};
POS_RECORD(RolePermissionDefaults, "RolePermissionDefaults",
           field("role", &RolePermissionDefaults::role, required),
           field("defaults", &RolePermissionDefaults::defaults, required),
           field("catalog", &RolePermissionDefaults::catalog, required),
           field("grants_everything", &RolePermissionDefaults::grants_everything, required));

}  // namespace pos::accounts
