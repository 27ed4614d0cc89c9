// The read side of the register: which handset an identifier or a product
// barcode stands for, the newest registrations, the cycles of one handset and
// the partial-IMEI search of the till. Nothing here writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "phone/phone_registration_record.hpp"
#include "phone/registration_lookup_records.hpp"

namespace pos::phone {

// The registration whose IMEI, second IMEI or serial number is exactly the
// trimmed identifier: live ones before deleted ones, then the newest. A blank
// identifier answers none without reading.
Result<std::optional<PhoneSearchHit>> db_phone_register_find_by_identifier(const db::Database& db,
                                                                           std::string_view identifier);

// The newest live registration linked to the trimmed barcode; none for a
// blank barcode or when no live registration has it.
Result<std::optional<PhoneRegistrationRecord>> db_phone_register_find_by_product_barcode(
    const db::Database& db, std::string_view barcode);

// Live registrations, newest first; the limit is held to 1..200.
Result<std::vector<PhoneRegistrationRecord>> get_recent_phone_registrations(const db::Database& db,
                                                                            std::int64_t limit);

// Every cycle of the registration, newest first, deleted registrations
// included; an unknown id gives none.
Result<std::vector<PhoneAcquisition>> db_phone_register_cycles(const db::Database& db, std::int64_t registration_id);

// Up to ten live registrations whose IMEI or second IMEI contains the query,
// newest first. A query that is not at least six ASCII digits after trimming
// answers none without reading.
Result<std::vector<PhoneImeiMatch>> search_phone_registrations_by_imei(const db::Database& db,
                                                                       std::string_view query);

}  // namespace pos::phone
