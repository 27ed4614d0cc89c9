#include "customers/gift_card_proof.hpp"

#include "db/db_error.hpp"

namespace pos::customers {

Result<void> verify_gift_card_holder(db::Connection&, std::int64_t, std::string_view) {
  // Refusing is the safe answer while no proof can be checked: a charge on
  // the strength of a text anyone could copy would spend someone else's card.
  return std::unexpected(db::invalid_parameter_error("Gift card verification failed"));
}

}  // namespace pos::customers
