// School book lists: versioned, each save replacing the list's items.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "rentals/school_list_records.hpp"

namespace pos::rentals {

// Creates or (version-guarded) updates the list with its items; `actor` is
// the acting user, written as the creator of a new list and into the audit
// entry. Answers the list id.
Result<std::int64_t> db_bookstore_save_school_list(db::Database& db, const BookstoreSchoolList& list,
                                                   std::string_view actor, std::chrono::system_clock::time_point now);
Result<std::optional<BookstoreSchoolList>> db_bookstore_get_school_list(db::Database& db, std::int64_t id);
// Each without its items.
Result<std::vector<BookstoreSchoolList>> db_bookstore_list_school_lists(db::Database& db, bool include_archived);
Result<void> db_bookstore_archive_school_list(db::Database& db, std::int64_t id, std::int64_t expected_version,
                                              std::string_view actor, std::chrono::system_clock::time_point now);

}  // namespace pos::rentals
