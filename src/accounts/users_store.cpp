#include "accounts/users_store.hpp"

#include <string>

#include "accounts/audit_log_store.hpp"
#include "accounts/pin_check.hpp"
#include "accounts/roles.hpp"
#include "base/time_text.hpp"
#include "db/transaction.hpp"
#include "json/json.hpp"

namespace pos::accounts {
namespace {

constexpr std::string_view kSelectUser = R"sql(
SELECT id, name, role, pin, pin_length, active, created_at FROM users WHERE id=?1
)sql";
constexpr std::string_view kSelectAllUsers = R"sql(
SELECT id, name, role, pin, pin_length, active, created_at FROM users ORDER BY name
)sql";
constexpr std::string_view kInsertUser = R"sql(
INSERT INTO users (name, role, pin, pin_length, active) VALUES (?1, ?2, ?3, ?4, ?5)
)sql";
constexpr std::string_view kSelectStored = R"sql(
SELECT name, role, pin, pin_length, active FROM users WHERE id = ?1
)sql";
constexpr std::string_view kUpdateUser = R"sql(
UPDATE users SET name=?1, role=?2, pin=?3, pin_length=?4, active=?5 WHERE id=?6
)sql";
constexpr std::string_view kRenamePharmacist = R"sql(
UPDATE pharmacists SET full_name = ?1, updated_at = ?2 WHERE user_id = ?3
)sql";
constexpr std::string_view kOtherActiveAdmins = R"sql(
SELECT COUNT(*) FROM users WHERE active != 0 AND role = 'admin' AND id != ?1
)sql";
constexpr std::string_view kSelectName = "SELECT name FROM users WHERE id = ?1";
constexpr std::string_view kPharmacistOfUser = "SELECT id FROM pharmacists WHERE user_id = ?1";
constexpr std::string_view kPharmacistSales = "SELECT COUNT(*) FROM sales WHERE pharmacist_id = ?1";
constexpr std::string_view kPharmacistControlled =
    "SELECT COUNT(*) FROM controlled_substance_log WHERE pharmacist_id = ?1";
constexpr std::string_view kClearCashier = "UPDATE sales SET cashier_id=NULL WHERE cashier_id=?1";
constexpr std::string_view kDeleteLockout = "DELETE FROM pin_lockouts WHERE user_id = ?1";
constexpr std::string_view kDeleteUser = "DELETE FROM users WHERE id=?1";
constexpr std::string_view kStoredCredential = R"sql(
SELECT EXISTS(SELECT 1 FROM users WHERE pin = ?1)
    OR EXISTS(SELECT 1 FROM settings WHERE key = 'recovery_key' AND value = ?1)
)sql";

struct StoredAccount {
  std::string name;
  std::string role;
  std::optional<std::string> pin;
  std::optional<std::int32_t> pin_length;
  bool active = false;
};

Result<StoredAccount> read_stored(const db::Row& row) {
  StoredAccount out;
  out.name = TRY(row.get_text(0));
  out.role = TRY(row.get_text(1));
  out.pin = TRY(row.get_optional_text(2));
  out.pin_length = TRY(row.get_optional_int32(3));
  out.active = TRY(row.get_int32(4)) != 0;
  return out;
}

json::Value pin_marker(const std::optional<std::string>& pin) {
  return json::Value(pin ? "[REDACTED]" : "");
}

json::Value length_value(const std::optional<std::int32_t>& length) {
  return length ? json::Value(static_cast<std::int64_t>(*length)) : json::Value();
}

std::string account_text(const std::string& name, const std::string& role, const std::optional<std::string>& pin,
                         const std::optional<std::int32_t>& pin_length, bool active,
                         std::optional<std::int64_t> id = std::nullopt) {
  auto object = json::Value::object({{"active", active},
                                     {"name", name},
                                     {"pin", pin_marker(pin)},
                                     {"pin_length", length_value(pin_length)},
                                     {"role", role}});
  if (id) object.as_object().set("id", *id);
  return json::json_value_to_text(object);
}

bool is_active_admin(const StoredAccount& account) { return account.active && account.role == kAdminRole; }

Result<bool> another_active_admin(db::Connection& connection, std::int64_t id) {
  return TRY(db::query_row(connection, kOtherActiveAdmins, {id}, db::read_int64)) > 0;
}

}  // namespace

Result<User> read_user_row(const db::Row& row) {
  // `active` first, so a damaged flag is the failure a caller sees.
  const bool active = TRY(row.get_int32(5)) != 0;
  User user;
  user.id = TRY(row.get_int64(0));
  user.name = TRY(row.get_text(1));
  user.role = TRY(row.get_text(2));
  user.pin = TRY(row.get_optional_text(3));
  user.pin_length = TRY(row.get_optional_int32(4));
  user.active = active;
  user.created_at = TRY(row.get_optional_text(6));
  return user;
}

Result<std::optional<User>> load_user_on(db::Connection& connection, std::int64_t id) {
  return db::query_optional_row(connection, kSelectUser, {id}, read_user_row);
}

Result<std::optional<User>> load_user(db::Database& db, std::int64_t id) {
  auto guard = TRY(db.conn());
  return load_user_on(*guard, id);
}

Result<std::vector<User>> load_all_users(db::Database& db) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard, kSelectAllUsers, {}, read_user_row);
}

Result<bool> has_active_admin(db::Database& db) {
  auto users = load_all_users(db);
  if (!users) return fail("Failed to inspect user accounts: " + users.error().message, users.error().kind);
  for (const auto& user : *users) {
    if (user.active && user.role == kAdminRole) return true;
  }
  return false;
}

Result<std::int64_t> db_add_user(db::Database& db, const User& user, std::string_view actor,
                                 std::chrono::system_clock::time_point now) {
  // Hashing costs tens of milliseconds: done before the connection is taken.
  const auto stored_pin = TRY(prepare_pin_for_storage(user.pin));
  std::optional<std::string> pin;
  std::optional<std::int32_t> pin_length = user.pin_length;
  if (stored_pin) {
    pin = stored_pin->phc;
    if (stored_pin->plain_length) pin_length = stored_pin->plain_length;
  } else {
    pin_length.reset();
  }

  auto guard = TRY(db.conn());
  auto& connection = *guard;
  auto tx = TRY(db::Transaction::immediate(connection));
  TRY(db::conn_execute(connection, kInsertUser, {user.name, user.role, pin, pin_length, user.active}));
  const std::int64_t id = db::last_insert_rowid(connection);
  TRY(insert_audit_log_entry(connection,
                             AuditRow{.action = "user.created",
                                      .user = std::string(actor),
                                      .details = "Created user '" + user.name + "'",
                                      .entity_type = "user",
                                      .entity_id = std::to_string(id),
                                      .new_value = account_text(user.name, user.role, pin, pin_length, user.active, id),
                                      .severity = "high"},
                             now));
  TRY(tx.commit());
  return id;
}

Result<void> update_user_record(db::Database& db, const User& user, std::string_view actor,
                                std::chrono::system_clock::time_point now) {
  if (!user.id) return fail("update_user requires a user id", ErrorKind::InvalidInput);
  const std::int64_t id = *user.id;
  const auto new_pin = TRY(prepare_pin_for_storage(user.pin));

  auto guard = TRY(db.conn());
  auto& connection = *guard;
  auto tx = TRY(db::Transaction::immediate(connection));
  auto before = TRY(db::query_optional_row(connection, kSelectStored, {id}, read_stored));
  if (!before) return fail("update_user: user " + std::to_string(id) + " not found", ErrorKind::NotFound);

  std::optional<std::string> pin = before->pin;
  std::optional<std::int32_t> pin_length = before->pin_length;
  if (new_pin) {
    pin = new_pin->phc;
    pin_length = new_pin->plain_length ? new_pin->plain_length : user.pin_length;
  }

  const bool stays_admin = user.active && user.role == kAdminRole;
  if (is_active_admin(*before) && !stays_admin && !TRY(another_active_admin(connection, id))) {
    return fail(std::string(kLastAdminDemoted), ErrorKind::Conflict);
  }

  const auto changed = TRY(db::conn_execute(connection, kUpdateUser,
                                            {user.name, user.role, pin, pin_length, user.active, id}));
  if (changed == 0) {
    return fail("update_user: user " + std::to_string(id) + " not found (no rows updated)", ErrorKind::NotFound);
  }
  TRY(db::conn_execute(connection, kRenamePharmacist, {user.name, rfc3339_utc(now), id}));

  const std::string entity_id = std::to_string(id);
  if (before->role != user.role) {
    TRY(insert_audit_log_entry(connection,
                               AuditRow{.action = "user.role_change",
                                        .user = std::string(actor),
                                        .details = "Role changed for user '" + user.name + "'",
                                        .entity_type = "user",
                                        .entity_id = entity_id,
                                        .old_value = before->role,
                                        .new_value = user.role,
                                        .severity = "high"},
                               now));
  }
  TRY(insert_audit_log_entry(
      connection,
      AuditRow{.action = "user.updated",
               .user = std::string(actor),
               .details = "Updated user '" + user.name + "'",
               .entity_type = "user",
               .entity_id = entity_id,
               .old_value = account_text(before->name, before->role, before->pin, before->pin_length, before->active),
               .new_value = account_text(user.name, user.role, pin, pin_length, user.active),
               .severity = "medium"},
      now));
  return tx.commit();
}

Result<void> delete_user_record(db::Database& db, std::int64_t id, std::string_view actor,
                                std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  auto& connection = *guard;
  auto tx = TRY(db::Transaction::immediate(connection));
  const auto name = TRY(db::query_optional_row(connection, kSelectName, {id}, db::read_text));

  if (auto pharmacist = TRY(db::query_optional_row(connection, kPharmacistOfUser, {id}, db::read_int64))) {
    const bool dispensed = TRY(db::query_row(connection, kPharmacistSales, {*pharmacist}, db::read_int64)) > 0 ||
                           TRY(db::query_row(connection, kPharmacistControlled, {*pharmacist}, db::read_int64)) > 0;
    if (dispensed) {
      return fail("This staff account has dispensed as a pharmacist. Deactivate the account instead of deleting it.",
                  ErrorKind::Conflict);
    }
    return fail("Remove the pharmacist profile before deleting this account.", ErrorKind::Conflict);
  }

  if (auto stored = TRY(db::query_optional_row(connection, kSelectStored, {id}, read_stored))) {
    if (is_active_admin(*stored) && !TRY(another_active_admin(connection, id))) {
      return fail(std::string(kLastAdminDeleted), ErrorKind::Conflict);
    }
  }

  TRY(db::conn_execute(connection, kClearCashier, {id}));
  // The lock-out row references the account without a delete action; it goes
  // with the account rather than blocking its deletion.
  TRY(db::conn_execute(connection, kDeleteLockout, {id}));
  if (TRY(db::conn_execute(connection, kDeleteUser, {id})) == 0) {
    return fail("delete_user: user " + std::to_string(id) + " not found", ErrorKind::NotFound);
  }
  const std::string stored_name = name.value_or("");
  TRY(insert_audit_log_entry(connection,
                             AuditRow{.action = "user.deleted",
                                      .user = std::string(actor),
                                      .details = "Deleted user '" + stored_name + "'",
                                      .entity_type = "user",
                                      .entity_id = std::to_string(id),
                                      .old_value = json::json_value_to_text(
                                          json::Value::object({{"id", id}, {"name", stored_name}})),
                                      .severity = "high"},
                             now));
  return tx.commit();
}

Result<bool> is_stored_credential(db::Database& db, std::string_view hash) {
  auto guard = TRY(db.conn());
  return TRY(db::query_row(*guard, kStoredCredential, {hash}, db::read_int64)) != 0;
}

}  // namespace pos::accounts
