// Commercial partners: checked save, live list, read by public id, trash, and
// the balance of every party summed from its documents.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "commercial/commercial_ids.hpp"
#include "commercial/setup_records.hpp"
#include "db/database.hpp"

namespace pos::commercial {

// The first failed rule's text, or none.
std::optional<std::string> partner_refusal(const CommercialPartner& partner);

Result<CommercialPartner> db_save_commercial_partner(db::Database& db, CommercialPartner partner, TimePoint now);
Result<std::vector<CommercialPartner>> db_list_commercial_partners(db::Database& db);
Result<std::optional<CommercialPartner>> db_get_commercial_partner(db::Database& db, const std::string& public_id);
Result<void> db_delete_commercial_partner(db::Database& db, const std::string& public_id);
Result<std::vector<PartnerBalance>> db_list_commercial_partner_stats(db::Database& db);

}  // namespace pos::commercial
