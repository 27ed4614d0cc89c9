// Jobs that must run after a sale's commit, stored with the sale.
#pragma once

#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "json/json.hpp"

namespace pos::checkout {

// One job as the checkout request carries it; the payload is passed on as
// sent, the effect command of its kind reads it.
struct PendingPostCommitJob {
  std::string kind;
  std::string payload;

  friend bool operator==(const PendingPostCommitJob&, const PendingPostCommitJob&) = default;
};

POS_RECORD(PendingPostCommitJob, "PendingPostCommitJob",
           field("kind", &PendingPostCommitJob::kind, required),
           field("payload", &PendingPostCommitJob::payload, required));

// Queues one job with the sale, inside the sale's transaction. A job whose
// kind is blank is skipped; kind and payload are stored as sent.
Result<void> enqueue_post_commit_job(db::Connection& connection, std::int64_t sale_id, const PendingPostCommitJob& job);

}  // namespace pos::checkout
