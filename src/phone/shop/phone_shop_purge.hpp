// The erasure of a person's data on request: the phones they sold (by IMEI,
// serial number or identity-card number) with those phones' service orders,
// and their telephone and identity numbers in layaways and credit
// applications. One transaction: a purge is done whole or not at all.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "phone/shop/phone_shop_conventions.hpp"

namespace pos::phone {

struct PurgeRequest {
  std::string subject_kind;
  std::string subject_identifier;  // stored as given, matched trimmed
  std::optional<std::string> reason;
};

// Answers the id of the new `gdpr_purges` row. The operator stored is the
// signed-in user's name. A phone that a warranty claim refers to refuses the
// whole purge, naming the claim and the phone, with nothing changed.
Result<std::int64_t> db_phoneshop_purge_subject(db::Database& db, const ShopClock& clock, const ShopUser& user,
                                                const PurgeRequest& request);

// The report entries of a purge on a connection the caller holds inside its
// transaction: what was deleted or blanked, then "{table} kept ({n})" for the
// records that still name the person and are left to their own owners.
Result<std::vector<std::string>> purge_subject_rows(db::Connection& connection, std::string_view identifier);

}  // namespace pos::phone
