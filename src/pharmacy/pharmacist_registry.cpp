#include "pharmacy/pharmacist_registry.hpp"

#include <optional>

#include "accounts/audit_log_store.hpp"
#include "base/time_text.hpp"
#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "pharmacy/licence_key.hpp"
#include "pharmacy/pharmacist_pin.hpp"
#include "pharmacy/pharmacist_store.hpp"

namespace pos::pharmacy {
namespace {

constexpr std::string_view kStaffName = "SELECT name FROM users WHERE id = ?1";
constexpr std::string_view kOtherProfileOfStaff =
    "SELECT id FROM pharmacists WHERE user_id = ?1 AND (?2 IS NULL OR id != ?3)";
constexpr std::string_view kLicenceHolder =
    "SELECT p.full_name, u.name FROM pharmacists p LEFT JOIN users u ON u.id = p.user_id "
    "WHERE pharmacy_licence_key(p.license_number) = ?1 AND (?2 IS NULL OR p.id != ?3)";
constexpr std::string_view kStoredPin = "SELECT pin_hash, authorization_code FROM pharmacists WHERE id = ?1";
constexpr std::string_view kUpdate =
    "UPDATE pharmacists SET full_name = ?1, license_number = ?2, pin_hash = ?3, is_active = ?4, updated_at = ?5, "
    "user_id = ?6, require_code_each_time = ?7, authorization_code = ?8 WHERE id = ?9";
constexpr std::string_view kInsert =
    "INSERT INTO pharmacists (full_name, license_number, pin_hash, is_active, created_at, updated_at, user_id, "
    "require_code_each_time, authorization_code) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
constexpr std::string_view kDeactivate = "UPDATE pharmacists SET is_active = 0, updated_at = ?1 WHERE id = ?2";
constexpr std::string_view kDelete = "DELETE FROM pharmacists WHERE id = ?1";

std::unexpected<Error> refuse(std::string_view message) {
  return std::unexpected(db::invalid_parameter_error(message));
}

struct StoredPin {
  std::string pin_hash;
  std::optional<std::string> authorization_code;
};

Result<StoredPin> read_stored_pin(const db::Row& row) {
  return StoredPin{TRY(row.get_text(0)), TRY(row.get_optional_text(1))};
}

// Best effort: the profile is written whatever becomes of its audit row.
void audit(db::Database& db, const std::string& entry_id, std::string_view action, const std::string& actor,
           std::string details, std::int64_t id, std::chrono::system_clock::time_point now) {
  (void)accounts::db_add_audit_entry(db, entry_id,
                                     accounts::AuditRow{.action = std::string(action),
                                                        .user = actor,
                                                        .details = std::move(details),
                                                        .entity_type = std::string("pharmacist"),
                                                        .entity_id = std::to_string(id),
                                                        .severity = "medium"},
                                     now);
}

// The PIN the record carries, hashed before the database is taken so the
// lock never waits on Argon2. None when the field holds no new PIN.
struct NewPin {
  std::optional<std::string> pin_hash;
  bool empty = false;
};

Result<NewPin> prepare_new_pin(const Pharmacist& record) {
  const std::string_view pin = db::trim_unicode(record.pin_hash);
  if (is_six_digit_code(pin)) return NewPin{TRY(hash_pharmacist_pin(pin)), false};
  if (is_accepted_pin_hash(pin)) return NewPin{std::string(pin), false};
  return NewPin{std::nullopt, pin.empty()};
}

}  // namespace

Result<std::int64_t> db_upsert_pharmacist(db::Database& db, const Pharmacist& record, const std::string& actor,
                                          std::chrono::system_clock::time_point now) {
  const NewPin new_pin = TRY(prepare_new_pin(record));
  const std::string stamp = rfc3339_utc(now);
  const std::optional<std::int64_t> id = record.id;
  std::int64_t saved_id = 0;
  std::string key;
  std::string name;
  {
    auto guard = TRY(db.conn());
    db::Connection& connection = *guard;
    key = licence_key(record.license_number);
    if (key.empty()) return refuse("License number is required");

    std::optional<Pharmacist> stored;
    if (id) {
      stored = TRY(get_pharmacist_on(connection, *id));
      if (!stored) return refuse("Pharmacist not found");
    }

    std::optional<std::int64_t> staff = record.user_id;
    if (!staff && stored) staff = stored->user_id;
    if (!staff && !id) return refuse("A pharmacist profile must be attached to a staff account");
    if (staff) {
      const auto staff_name =
          TRY(db::query_optional_row(connection, kStaffName, {*staff}, db::read_optional_text));
      if (!staff_name || !*staff_name || db::trim_unicode(**staff_name).empty()) return refuse("Staff account not found");
      const auto other = TRY(db::query_optional_row(connection, kOtherProfileOfStaff, {*staff, id, id}, db::read_int64));
      if (other) return refuse("This staff account already has a pharmacist profile");
      name = **staff_name;
    } else {
      name = std::string(db::trim_unicode(record.full_name));
      if (name.empty()) return refuse("Name is required");
    }

    struct Holder {
      std::string full_name;
      std::optional<std::string> staff_name;
    };
    const auto read_holder = [](const db::Row& row) -> Result<Holder> {
      return Holder{TRY(row.get_text(0)), TRY(row.get_optional_text(1))};
    };
    const auto holder = TRY(with_licence_key_function(
        connection, [&] { return db::query_optional_row(connection, kLicenceHolder, {key, id, id}, read_holder); }));
    if (holder) return refuse("License " + key + " is already on " + holder->staff_name.value_or(holder->full_name));

    StoredPin pin;
    if (new_pin.pin_hash) {
      pin.pin_hash = *new_pin.pin_hash;  // a new PIN: no readable code goes with it
    } else if (new_pin.empty && id) {
      auto kept = db::query_row(connection, kStoredPin, {*id}, read_stored_pin);
      if (!kept) return refuse("Pharmacist not found");
      pin = std::move(*kept);
    } else {
      return refuse("PIN must be exactly 6 digits");
    }

    const std::int32_t require_code = record.require_code_each_time != 0 ? 1 : 0;
    if (id) {
      const auto changed = TRY(db::conn_execute(connection, kUpdate,
                                                {name, key, pin.pin_hash, record.is_active, stamp, staff, require_code,
                                                 pin.authorization_code, *id}));
      if (changed == 0) return refuse("Pharmacist not found");
      saved_id = *id;
    } else {
      TRY(db::conn_execute(connection, kInsert,
                           {name, key, pin.pin_hash, record.is_active, stamp, stamp, staff, require_code,
                            pin.authorization_code}));
      saved_id = db::last_insert_rowid(connection);
    }
  }
  audit(db, "pharmacist-profile-" + std::to_string(saved_id) + "-" + stamp,
        id ? "pharmacist.profile_updated" : "pharmacist.profile_created", actor,
        "Pharmacist profile " + key + " for " + name, saved_id, now);
  return saved_id;
}

Result<std::string> db_remove_pharmacist_profile(db::Database& db, std::int64_t pharmacist_id,
                                                 const std::string& actor, std::chrono::system_clock::time_point now) {
  const std::string stamp = rfc3339_utc(now);
  bool referenced = false;
  std::string licence;
  {
    auto guard = TRY(db.conn());
    const auto stored = TRY(get_pharmacist_on(*guard, pharmacist_id));
    if (!stored) return refuse("Pharmacist not found");
    licence = stored->license_number;
    referenced = TRY(count_pharmacist_references(*guard, pharmacist_id));
    if (referenced) {
      TRY(db::conn_execute(*guard, kDeactivate, {stamp, pharmacist_id}));
    } else {
      TRY(db::conn_execute(*guard, kDelete, {pharmacist_id}));
    }
  }
  const std::string id_text = std::to_string(pharmacist_id);
  if (referenced) {
    audit(db, "pharmacist-profile-off-" + id_text + "-" + stamp, "pharmacist.profile_deactivated", actor,
          "Turned off pharmacist profile " + licence + " because sales already use it", pharmacist_id, now);
    return std::string("deactivated");
  }
  audit(db, "pharmacist-profile-removed-" + id_text + "-" + stamp, "pharmacist.profile_removed", actor,
        "Removed unused pharmacist profile " + licence, pharmacist_id, now);
  return std::string("removed");
}

}  // namespace pos::pharmacy
