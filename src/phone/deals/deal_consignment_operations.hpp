// Closing a consignment: the phone sells (the owner's share becomes a debt of
// the shop on the owner's account), the owner is paid out (the debt is
// cleared), or the phone goes back to its owner (no money moves).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"
#include "phone/deals/phone_deal_work.hpp"

namespace pos::phone {

struct ConsignmentSale {
  std::string deal_id;
  std::int64_t expected_version = 0;
  std::int64_t sale_price_cents = 0;
  std::optional<std::int64_t> sale_id;
  std::string idempotency_key;
};

struct ConsignmentPayout {
  std::string deal_id;
  std::int64_t expected_version = 0;
  std::int64_t amount_cents = 0;
  std::string idempotency_key;
};

struct ConsignmentReturn {
  std::string deal_id;
  std::int64_t expected_version = 0;
  bool revoked = false;
  std::string idempotency_key;
};

struct ConsignmentTerms {
  std::string payout_mode;  // "fixed", "commission" or "above"
  std::optional<std::int64_t> owner_amount_cents;
  std::optional<std::int64_t> owner_floor_cents;
  std::optional<std::int64_t> shop_pct_basis_points;
};

// The owner's share of a sale at `price`: "commission" keeps
// (bp × price + 5000) / 10000 for the shop, "fixed" gives the agreed amount,
// "above" the smaller of the floor and the price. A missing term counts as 0.
Result<std::int64_t> consignment_owner_share(const ConsignmentTerms& terms, std::int64_t price);

// Each answers the deal record after the change.
Result<json::Value> mark_deal_consignment_sold(DealWork& work, const ConsignmentSale& sale);
Result<json::Value> complete_deal_consignment_payout(DealWork& work, const ConsignmentPayout& payout);
Result<json::Value> return_deal_consignment(DealWork& work, const ConsignmentReturn& returned);

// The command bodies, as "phone_deal.mark_consignment_sold",
// "phone_deal.complete_consignment_payout" and "phone_deal.return_consignment".
Result<json::Value> db_phone_deal_mark_consignment_sold(db::Database& database, const DealClock& clock,
                                                        ConsignmentSale sale, std::int64_t actor_user_id,
                                                        std::string_view actor_name);
Result<json::Value> db_phone_deal_complete_consignment_payout(db::Database& database, const DealClock& clock,
                                                              ConsignmentPayout payout, std::int64_t actor_user_id,
                                                              std::string_view actor_name);
Result<json::Value> db_phone_deal_return_consignment(db::Database& database, const DealClock& clock,
                                                     ConsignmentReturn returned, std::int64_t actor_user_id,
                                                     std::string_view actor_name);

}  // namespace pos::phone
