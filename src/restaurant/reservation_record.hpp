// A booking of one floor table, as the user interface receives it.
#pragma once

#include <cstdint>
#include <string>

#include "json/json.hpp"

namespace pos::restaurant {

// One `reservations` row, keyed by its column names. Every field is always
// present; texts that an older row left NULL read as ''.
struct Reservation {
  std::int64_t id = 0;
  std::int64_t table_id = 0;
  std::string customer_name;
  std::string customer_phone;
  std::int32_t party_size = 0;
  std::string reserved_date;
  std::string reserved_time;
  std::string reserved_at_utc;
  std::string timezone_name;
  std::int32_t duration_minutes = 0;
  std::string notes;
  std::string status;
  std::string created_at;

  friend bool operator==(const Reservation&, const Reservation&) = default;
};
POS_RECORD(Reservation, "Reservation",
           field("id", &Reservation::id, required),
           field("table_id", &Reservation::table_id, required),
           field("customer_name", &Reservation::customer_name, required),
           field("customer_phone", &Reservation::customer_phone, required),
           field("party_size", &Reservation::party_size, required),
           field("reserved_date", &Reservation::reserved_date, required),
           field("reserved_time", &Reservation::reserved_time, required),
           field("reserved_at_utc", &Reservation::reserved_at_utc, required),
           field("timezone_name", &Reservation::timezone_name, required),
           field("duration_minutes", &Reservation::duration_minutes, required),
           field("notes", &Reservation::notes, required),
           field("status", &Reservation::status, required),
           field("created_at", &Reservation::created_at, required));

// What a caller books; the row starts "pending" with the database's time.
struct NewReservation {
  std::int64_t table_id = 0;
  std::string customer_name;
  std::string customer_phone;
  std::int32_t party_size = 0;
  std::string reserved_date;
  std::string reserved_time;
  std::int32_t duration_minutes = 0;
  std::string notes;
  std::string reserved_at_utc;
  std::string timezone_name;
};

}  // namespace pos::restaurant
