// Camera bookmarks of a sale: one recording window per enabled camera of the
// selling device (or of every device), written inside the sale's transaction.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::history {

Result<void> bookmark_sale_video(db::Connection& connection, std::int64_t sale_id, std::string_view device_id);

}  // namespace pos::history
