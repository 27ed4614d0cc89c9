// v102 to v105: every pharmacist profile gets a staff account, the built-in
// pharmacist role is installed, and the pharmacist's authorization code is
// kept in a column of its own — as an Argon2id hash, never as plain digits.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "accounts/pin_hash.hpp"
#include "base/time_text.hpp"
#include "accounts/roles.hpp"
#include "schema/migrations/v077_v105.hpp"
#include "db/row_reading.hpp"
#include "db/schema_steps.hpp"
#include "db/statement.hpp"
#include "json/json.hpp"

namespace pos::db {

namespace {

// Links an unlinked profile to the one account of its name, when the name is
// unambiguous on both sides and the account is not already another
// profile's (the unique index would refuse it and stop every start).
constexpr const char* kLinkByName = R"(UPDATE pharmacists
SET user_id = (SELECT u.id FROM users u WHERE LOWER(TRIM(u.name)) = LOWER(TRIM(pharmacists.full_name)))
WHERE user_id IS NULL
  AND (SELECT COUNT(*) FROM users u WHERE LOWER(TRIM(u.name)) = LOWER(TRIM(pharmacists.full_name))) = 1
  AND (SELECT COUNT(*) FROM pharmacists p2 WHERE LOWER(TRIM(p2.full_name)) = LOWER(TRIM(pharmacists.full_name))) = 1
  AND NOT EXISTS (
    SELECT 1 FROM pharmacists p3
    WHERE p3.user_id = (SELECT u.id FROM users u WHERE LOWER(TRIM(u.name)) = LOWER(TRIM(pharmacists.full_name))))
)";

// A profile's name follows its account; a profile whose account is gone
// keeps its own name rather than losing it.
constexpr const char* kNamesFollowAccounts = R"(UPDATE pharmacists
SET full_name = (SELECT u.name FROM users u WHERE u.id = pharmacists.user_id)
WHERE user_id IS NOT NULL
  AND EXISTS (SELECT 1 FROM users u WHERE u.id = pharmacists.user_id AND u.name IS NOT NULL))";

Result<void> link_profiles(Connection& c) {
  TRY(run_required(c, kLinkByName));
  return run_required(c, kNamesFollowAccounts);
}

Result<void> migration_v102(Connection& c) {
  TRY(add_column_if_missing(c, "pharmacists", "user_id", "INTEGER"));
  TRY(add_column_if_missing(c, "pharmacists", "require_code_each_time", "INTEGER NOT NULL DEFAULT 1"));
  TRY(run_required(c, "CREATE UNIQUE INDEX IF NOT EXISTS idx_pharmacists_user_id ON pharmacists(user_id) "
                      "WHERE user_id IS NOT NULL"));
  return link_profiles(c);
}

Result<void> migration_v103(Connection& c) {
  for (const auto& role : accounts::role_catalogue()) {
    if (role.key != "pharmacist") continue;
    TRY(conn_execute(c,
                     "INSERT OR IGNORE INTO roles (key, label, contribution_kind, sort_order, is_system, active) "
                     "VALUES (?1, ?2, ?3, ?4, 1, 1)",
                     {role.key, role.label, role.contribution_kind, role.sort_order}));
    for (std::string_view permission : role.baseline) {
      TRY(conn_execute(c, "INSERT OR IGNORE INTO role_permission_grants (role_key, permission) VALUES (?1, ?2)",
                       {role.key, permission}));
    }
  }
  return {};
}

std::int64_t unix_millis_now() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

bool user_name_taken(Connection& c, const std::string& name) {
  auto count = query_row(c, "SELECT COUNT(*) FROM users WHERE LOWER(TRIM(name)) = LOWER(TRIM(?1))", {name},
                         read_int64);
  return !count || *count > 0;
}

std::string trimmed(std::string_view text) {
  auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(" \t\r\n\f\v");
  return std::string(text.substr(first, last - first + 1));
}

struct Profile {
  std::int64_t id = 0;
  std::string full_name;
  std::optional<std::string> license_number;
  std::optional<std::int64_t> is_active;
};

struct AdoptionRecord {
  std::int64_t id = 0;
  std::string license_number;
  std::string name;
  std::int64_t pharmacist_id = 0;
  std::string pin;
  std::string role;
};
POS_RECORD(AdoptionRecord, "AdoptionRecord", field("id", &AdoptionRecord::id, required),
           field("license_number", &AdoptionRecord::license_number, required),
           field("name", &AdoptionRecord::name, required),
           field("pharmacist_id", &AdoptionRecord::pharmacist_id, required),
           field("pin", &AdoptionRecord::pin, required), field("role", &AdoptionRecord::role, required));

std::string account_name_for(Connection& c, const Profile& p) {
  std::string license = trimmed(p.license_number.value_or(""));
  std::string tag = license.empty() ? std::to_string(p.id) : license;
  std::string name = trimmed(p.full_name);
  if (name.empty()) name = "Pharmacist " + tag;
  if (user_name_taken(c, name)) {
    name += " \xC2\xB7 " + tag;
    if (user_name_taken(c, name)) name += " #" + std::to_string(p.id);
  }
  return name;
}

Result<void> migration_v104(Connection& c) {
  TRY(link_profiles(c));
  auto profiles = TRY(query_rows(c,
                                 "SELECT id, full_name, license_number, is_active FROM pharmacists "
                                 "WHERE user_id IS NULL ORDER BY id ASC",
                                 {}, [](const Row& row) -> Result<Profile> {
                                   // An older row may hold NULL where a value is expected.
                                   return Profile{TRY(row.get_int64(0)), TRY(row.get_optional_text(1)).value_or(""),
                                                  TRY(row.get_optional_text(2)),
                                                  drop_failure(row.get_optional_int64(3))};
                                 }));
  const std::string now = rfc3339_utc(std::chrono::system_clock::now());
  for (const Profile& p : profiles) {
    auto current = TRY(query_optional_row(c, "SELECT user_id FROM pharmacists WHERE id = ?1", {p.id},
                                          read_optional_int64));
    if (current && *current) continue;

    std::string name = account_name_for(c, p);
    const bool active = p.is_active == 1;
    TRY(conn_execute(c, "INSERT INTO users (name, role, pin, pin_length, active) VALUES (?1, 'pharmacist', NULL, NULL, ?2)",
                     {name, active ? 1 : 0}));
    const std::int64_t user_id = last_insert_rowid(c);
    auto linked = TRY(conn_execute(c,
                                   "UPDATE pharmacists SET user_id = ?1, full_name = ?2, updated_at = ?3 "
                                   "WHERE id = ?4 AND user_id IS NULL",
                                   {user_id, name, now, p.id}));
    if (linked == 1) {
      AdoptionRecord record{user_id, p.license_number.value_or(""), name, p.id, "", "pharmacist"};
      (void)conn_execute(
          c,
          "INSERT INTO audit_log (entry_id, timestamp, action, user, details, entity_type, entity_id, old_value, "
          "new_value, severity) VALUES (?1, ?2, 'user.created', 'system', ?3, 'user', ?4, NULL, ?5, 'high')",
          {fmt::format("audit-pharmacist-adopt-{}-{}", p.id, unix_millis_now()), now,
           fmt::format("Moved pharmacist profile {} onto a new staff account. Login PIN was not set.",
                       p.license_number.value_or("")),
           std::to_string(user_id), json::to_text(record)});
    } else {
      TRY(conn_execute(c, "DELETE FROM users WHERE id = ?1", {user_id}));
    }
  }
  return {};
}

// A pharmacist code stored as six plain digits becomes an Argon2id hash, in
// the authorization column and in place of the plain value, so that no
// readable copy stays in the file.
Result<void> migration_v105(Connection& c) {
  TRY(add_column_if_missing(c, "pharmacists", "authorization_code", "TEXT"));
  auto plain = TRY(query_rows(c,
                              "SELECT id, pin_hash FROM pharmacists "
                              "WHERE (authorization_code IS NULL OR TRIM(authorization_code) = '') "
                              "AND length(pin_hash) = 6 AND pin_hash GLOB '[0-9][0-9][0-9][0-9][0-9][0-9]'",
                              {}, [](const Row& row) -> Result<std::pair<std::int64_t, std::string>> {
                                return std::pair{TRY(row.get_int64(0)), TRY(row.get_text(1))};
                              }));
  for (const auto& [id, code] : plain) {
    std::string hash = TRY(accounts::hash_secret_argon2id(code));
    TRY(conn_execute(c, "UPDATE pharmacists SET authorization_code = ?1, pin_hash = ?1 WHERE id = ?2", {hash, id}));
  }
  return {};
}

}  // namespace

void append_migrations_v102_to_v105(std::vector<MigrationStep>& steps) {
  steps.push_back(Migration{102, "pharmacist profiles belong to staff accounts", migration_v102});
  steps.push_back(Migration{103, "pharmacist staff role", migration_v103});
  steps.push_back(Migration{104, "existing pharmacists become staff accounts", migration_v104});
  steps.push_back(Migration{105, "owner can read a pharmacist authorization code", migration_v105});
}

}  // namespace pos::db
