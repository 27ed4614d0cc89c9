// Carrier-unlock follow-ups: the day (year-month-day, UTC) by which the shop
// means to check whether a carrier-locked handset has been unlocked, kept in
// `phone_registrations`.`carrier_unlock_followup_at`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/json.hpp"

namespace pos::phone {

struct PendingCarrierUnlock {
  std::int64_t id = 0;
  std::string brand;
  std::string model;
  std::string imei;
  std::string seller_name;
  std::string followup_at;
  std::int64_t days_overdue = 0;
};
POS_RECORD(PendingCarrierUnlock, "PendingCarrierUnlock",
           field("id", &PendingCarrierUnlock::id, required),
           field("brand", &PendingCarrierUnlock::brand, required),
           field("model", &PendingCarrierUnlock::model, required),
           field("imei", &PendingCarrierUnlock::imei, required),
           field("seller_name", &PendingCarrierUnlock::seller_name, required),
           field("followup_at", &PendingCarrierUnlock::followup_at, required),
           field("days_overdue", &PendingCarrierUnlock::days_overdue, required));

// Sets the date as given, or clears it with none or a blank text. A
// registration id that names no row is refused with "Phone registration not
// found".
Result<void> db_set_unlock_follow_up(db::Database& db, std::int64_t registration_id,
                                     const std::optional<std::string>& date);

// The date, or none when it is not set or the registration does not exist.
Result<std::optional<std::string>> db_get_unlock_follow_up(db::Database& db, std::int64_t registration_id);

// Registrations whose date is today (UTC) or earlier, longest overdue first,
// deleted and sold ones included. A registration without IMEI lists "" and a
// date that is not one lists 0 days overdue.
Result<std::vector<PendingCarrierUnlock>> db_pending_unlock_follow_ups(db::Database& db);

// Clears the date of every listed registration and answers how many rows that
// touched (a repeated id counts once, an unknown one not at all).
Result<std::int64_t> db_clear_unlock_follow_ups(db::Database& db, const std::vector<std::int64_t>& ids);

}  // namespace pos::phone
