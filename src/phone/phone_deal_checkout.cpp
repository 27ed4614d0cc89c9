#include "phone/phone_deal_checkout.hpp"

#include "db/db_error.hpp"

namespace pos::phone {

Result<void> create_phone_deal_at_checkout(db::Connection&, const json::Value&, std::string_view, std::int64_t,
                                           std::string_view) {
  return std::unexpected(db::invalid_parameter_error("Phone exchange deals are not available yet"));
}

}  // namespace pos::phone
