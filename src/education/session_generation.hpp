// Dated sessions made from the weekly slots of the active groups.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "education/write_frame.hpp"

namespace pos::education {

// For every slot of every active group whose dates meet the window (both ends
// included, 0 to 120 days), one session per matching weekday inside both the
// window and the group's dates. A session that exists for the group, date and
// start time is left alone, so runs may overlap; answers the number inserted
// (on a replay of the key, the number the first run stored).
Result<std::int64_t> db_education_generate_sessions(db::Database& db, std::string_view date_from,
                                                    std::string_view date_to, std::string_view idempotency_key,
                                                    const WriteContext& context);

}  // namespace pos::education
