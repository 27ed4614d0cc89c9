// The writes of teaching groups: creation with its weekly slots, the full
// edit, and the status change. Each runs as one education write.
#pragma once

#include <cstdint>

#include "base/result.hpp"
#include "db/database.hpp"
#include "education/group_records.hpp"
#include "education/write_frame.hpp"

namespace pos::education {

// A new active group; a repeated key answers the group as it now is.
Result<EducationGroupRecord> db_education_create_group(db::Database& db, const EducationGroupInput& input,
                                                       const WriteContext& context);

// Every field and the weekly slots of a group that is not archived, at the
// version the caller read. Sessions already made keep their own values.
Result<EducationGroupRecord> db_education_update_group(db::Database& db, const EducationGroupUpdateInput& input,
                                                       const WriteContext& context);

// Moves a group along the status table; answers its new version.
Result<std::int64_t> db_education_update_group_status(db::Database& db, const EducationGroupStatusInput& input,
                                                      const WriteContext& context);

}  // namespace pos::education
