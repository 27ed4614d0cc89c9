// The database operations on customers. Each takes the connection through
// the lock for its whole run. A customer is live while `deleted_at` is NULL;
// nothing removes a row, so sales, the loyalty ledger and credit accounts
// keep pointing at it.
//
// The public id `customer_id` is unique among live customers: adding one
// that a live customer already has is refused. A deleted customer's public id
// may be given again; the operations by public id that also reach deleted
// rows act on the live customer then, and on a deleted one only when no live
// customer has that id.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "customers/customer_record.hpp"
#include "db/database.hpp"

namespace pos::customers {

// The editable part of a customer. Texts are stored exactly as given; a
// phone list that is absent or blank is stored as "[]", any other untrimmed.
struct CustomerFields {
  std::string name;
  std::string phone;
  std::string email;
  std::string address;
  std::string notes;
  std::string tags;
  std::optional<std::string> preferred_size;  // not written by the insertion
  std::optional<std::string> preferred_fit;   // not written by the insertion
  std::optional<std::string> phones_json;
};

// The stamp that edits write in `updated_at`: the PC's local time,
// "%Y-%m-%d %H:%M:%S".
std::string local_edit_time(std::chrono::system_clock::time_point at);

// ---- Records ------------------------------------------------------------

// Inserts a live customer with the table's defaults for tier, signal,
// totals, points and version; answers its row id. A live customer with the
// same public id refuses it with "A customer with this customer_id already
// exists" (behind "Invalid parameter name: ").
Result<std::int64_t> db_add_customer(db::Database& database, std::string_view customer_id,
                                     const CustomerFields& fields);

// Overwrites the editable columns of the row `id`, deleted or not, without a
// version check; an unknown id fails with "Query returned no rows".
Result<void> db_update_customer(db::Database& database, std::int64_t id, const CustomerFields& fields,
                                std::chrono::system_clock::time_point now);

// The same edit guarded by the version: it changes the customer only while
// its version is `expected_version`, and raises it by one. A customer whose
// version moved on (or a public id that several rows share) fails with
// "Customer was modified by another session. Please refresh and try again."
// (behind the prefix); no customer with that id fails with "Query returned no
// rows". Anything but exactly one changed row leaves the table as it was.
Result<void> db_update_customer_by_public_id(db::Database& database, std::string_view customer_id,
                                             const CustomerFields& fields, std::int64_t expected_version,
                                             std::chrono::system_clock::time_point now);

// Stamps `deleted_at` and `updated_at` with the database's UTC time; a
// deleted customer is stamped again. An unknown id fails with "Query returned
// no rows".
Result<void> db_delete_customer(db::Database& database, std::int64_t id);

// The same for the one live customer with that public id; none (or several,
// left as they were) fails with "Query returned no rows".
Result<void> db_delete_customer_by_public_id(db::Database& database, std::string_view customer_id);

// ---- Lookups (live customers only) ---------------------------------------

// Every live customer whose name, phone, email, public id, loyalty barcode or
// phone list matches "%" + query + "%" under LIKE (the query's own % and _
// stay wildcards), by name in byte order.
Result<std::vector<Customer>> db_search_customers(db::Database& database, std::string_view query);
// Every live customer, the latest `updated_at` text first.
Result<std::vector<Customer>> db_get_all_customers(db::Database& database);
// The live customer whose loyalty card carries exactly this barcode.
Result<std::optional<Customer>> db_find_customer_by_loyalty_barcode(db::Database& database,
                                                                    std::string_view barcode);

// ---- Tier, checkout signal and running totals ----------------------------

// The refusals of a tier, signal or note, checked before any database work;
// each travels behind "Invalid parameter name: ".
Result<void> check_customer_tier(std::string_view tier);
Result<void> check_checkout_signal(std::string_view signal);
// The note trimmed of white space, at most 160 characters.
Result<std::string> checked_checkout_signal_note(std::string_view note);

// Sets the live customer's tier ("retail" or "wholesale"); no live customer
// with that id fails with "Query returned no rows".
Result<void> db_set_customer_tier(db::Database& database, std::string_view customer_id, std::string_view tier,
                                  std::chrono::system_clock::time_point now);
// Sets the live customer's signal ("none", "priority" or "attention") and its
// note, trimmed; the signal is checked before the note.
Result<void> db_set_customer_checkout_signal(db::Database& database, std::string_view customer_id,
                                             std::string_view signal, std::string_view note, std::chrono::system_clock::time_point now);

// Adds `spent` (and its cents) and `orders` to the customer's running totals;
// negative values subtract. It reaches a deleted customer too (the live one
// first, as above). No customer with that id fails with "Query returned no
// rows"; a public id several rows share fails with "CUSTOMER_ID_NOT_UNIQUE",
// and totals that would leave 64 bits with "CUSTOMER_TOTALS_OVERFLOW" (both
// behind the prefix), changing nothing.
Result<void> db_update_customer_stats(db::Database& database, std::string_view customer_id, double spent,
                                      std::int64_t orders, std::chrono::system_clock::time_point now);

}  // namespace pos::customers
