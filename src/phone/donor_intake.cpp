// Taking in a handset bought only for its parts.
#include <string>

#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"
#include "phone/donor_store.hpp"
#include "phone/registration_create.hpp"

namespace pos::phone {

namespace {

bool blank(std::string_view text) { return db::trim_unicode(text).empty(); }

// A donor never goes on sale: no product, no selling price, no warranty,
// whatever the form sent.
PhoneRegistrationInput as_donor(PhoneRegistrationInput input) {
  input.condition = "for_parts";
  input.selling_price.reset();
  input.warranty_months.reset();
  input.create_product = false;
  return input;
}

}  // namespace

Result<std::int64_t> db_phone_donor_create(db::Database& db, const PhoneRegistrationInput& input,
                                           std::string_view actor, std::chrono::system_clock::time_point now) {
  if (blank(input.seller_name) || blank(input.seller_phone) || blank(input.seller_cin)) {
    return db::sql_invalid_input_error("Seller name, phone and CIN are required even for a parts donor");
  }
  if (blank(input.brand) && blank(input.model)) {
    return db::sql_invalid_input_error("A donor needs at least a brand or model so its parts can be labelled");
  }
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  const auto id = TRY(register_phone_on(*guard, as_donor(input), RegistrationContext{std::string(actor), now}));
  TRY(db::conn_execute(*guard, "UPDATE phone_registrations SET acquired_for_parts = 1 WHERE id = ?1", {id}));
  TRY(tx.commit());
  return id;
}

}  // namespace pos::phone
