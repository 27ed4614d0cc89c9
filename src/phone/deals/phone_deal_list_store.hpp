// Pages of deals, newest change first, each item the full detail record.
// The deal pages read below a snapshot bound on updated_at ("scan_as_of"),
// which later pages take back, so a walk sees one set of deals while others
// keep changing them; the cursor is (updated_at, id), both descending.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"
#include "phone/deals/phone_deal_work.hpp"

namespace pos::phone {

struct DealPageRequest {
  std::int64_t limit = 0;  // raised to 1, capped at 200
  std::optional<std::string> before_updated_at;
  std::optional<std::string> before_id;
  std::optional<std::string> as_of_updated_at;
};

// {"items", "has_more", "next_cursor", "migration_status", "scan_as_of"}
Result<json::Value> db_phone_deal_list_page(const db::Database& db, const DealClock& clock,
                                            const DealPageRequest& request);
// Open, unarchived deals that still owe something deferred or hold back.
Result<json::Value> db_phone_deal_list_due_page(const db::Database& db, const DealClock& clock,
                                                const DealPageRequest& request);
Result<json::Value> db_phone_deal_list_party_page(const db::Database& db, const DealClock& clock,
                                                  std::string_view party_key, const DealPageRequest& request);

struct ConsignmentPageRequest {
  std::int64_t limit = 0;
  std::optional<std::string> before_created_at;
  std::optional<std::string> before_id;
};
// Consignments still in play: {"items", "has_more", "next_cursor"}, the
// cursor on the consignment row's created_at and id.
Result<json::Value> db_phone_deal_list_active_consignments_page(const db::Database& db,
                                                                const ConsignmentPageRequest& request);

// The effective page size.
std::int64_t deal_page_size(std::int64_t limit);

}  // namespace pos::phone
