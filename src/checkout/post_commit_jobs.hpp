// Jobs that must run after a sale's commit, stored with the sale.
#pragma once

#include <cstdint>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "json/json.hpp"

namespace pos::checkout {

// PLACEHOLDER: the post-commit jobs fill in the record's fields and declaration.
struct PendingPostCommitJob {
  friend bool operator==(const PendingPostCommitJob&, const PendingPostCommitJob&) = default;
};

// Queues one job with the sale, inside the sale's transaction.
Result<void> enqueue_post_commit_job(db::Connection& connection, std::int64_t sale_id, const PendingPostCommitJob& job);

}  // namespace pos::checkout
