// The repair tickets of the workshop in three lists (open, ready, delivered),
// most urgent first, eight a page.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "db/database.hpp"
#include "notifications/report_text.hpp"

namespace pos::notifications {

enum class RepairListKind { Open, Ready, Done };

// "open", "ready", "done".
std::string_view repair_list_key(RepairListKind kind);
std::optional<RepairListKind> repair_list_kind_from_key(std::string_view key);

ReportReply build_repair_list(db::Database& db, RepairListKind kind, std::uint64_t page, BotLanguage lang);

}  // namespace pos::notifications
