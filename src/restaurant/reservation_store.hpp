// Reservations in the store database. Each operation is one statement under
// the connection lock; nothing beyond the schema (the table must exist) is
// checked, and an unknown id changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "restaurant/reservation_record.hpp"

namespace pos::restaurant {

// Inserts the booking and answers its row id (read under the same lock).
Result<std::int64_t> db_create_reservation(db::Database& db, const NewReservation& booking);
Result<void> db_delete_reservation(db::Database& db, std::int64_t id);
// Stores the status text exactly as given.
Result<void> db_update_reservation_status(db::Database& db, std::int64_t id, std::string_view status);
// Every reservation, the latest start first; rows without a UTC instant last.
Result<std::vector<Reservation>> db_get_all_reservations(db::Database& db);
// The "pending" and "confirmed" reservations of one local date, earliest first;
// rows without a UTC instant first.
Result<std::vector<Reservation>> db_get_reservations_by_date(db::Database& db, std::string_view date);

}  // namespace pos::restaurant
