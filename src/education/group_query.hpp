// Reading groups: one group with its counts and weekly slots, and the paged
// group list of the groups screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "education/group_records.hpp"

namespace pos::education {

// The group with this id as every group operation answers it, or none. Runs on
// whatever lock or transaction the caller holds.
Result<std::optional<EducationGroupRecord>> query_group(db::Connection& connection, std::string_view group_id);

struct GroupListFilter {
  std::optional<std::string> status{};  // exact after trimming
  std::optional<std::string> search{};  // name, subject, room or teacher name
  std::optional<std::string> before_updated_at{};
  std::optional<std::string> before_id{};
  std::int64_t limit = 50;  // brought into 1..100
};

// Newest change first, by a keyset cursor over (updated_at, id).
Result<EducationGroupPage> db_education_list_groups(const db::Database& db, const GroupListFilter& filter);

}  // namespace pos::education
