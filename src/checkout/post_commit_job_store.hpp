// The queue of a sale's post-commit jobs: claimed with a lease by whoever
// carries them out, then marked done, or failed and retried after a back-off
// until a job is dead.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/json.hpp"

namespace pos::checkout {

// One job as the queue hands it out; the payload is not parsed.
struct SaleOutboxJob {
  std::int64_t id = 0;
  std::int64_t sale_id = 0;
  std::string kind;
  std::string payload;
  std::string status;  // "pending", "processing", "done" or "dead"
  std::int32_t attempts = 0;
  std::optional<std::string> last_error;
  std::string available_at;  // while "processing": the end of the lease
  std::string created_at;
  std::string updated_at;

  friend bool operator==(const SaleOutboxJob&, const SaleOutboxJob&) = default;
};

POS_RECORD(SaleOutboxJob, "SaleOutboxJob",
           field("id", &SaleOutboxJob::id, required),
           field("sale_id", &SaleOutboxJob::sale_id, required),
           field("kind", &SaleOutboxJob::kind, required),
           field("payload", &SaleOutboxJob::payload, required),
           field("status", &SaleOutboxJob::status, required),
           field("attempts", &SaleOutboxJob::attempts, required),
           field("last_error", &SaleOutboxJob::last_error, optional),
           field("available_at", &SaleOutboxJob::available_at, required),
           field("created_at", &SaleOutboxJob::created_at, required),
           field("updated_at", &SaleOutboxJob::updated_at, required));

// Claims up to `limit` due jobs (at least one), lowest ids first, each with a
// lease of five minutes; all or none in one immediate transaction.
Result<std::vector<SaleOutboxJob>> claim_post_commit_jobs(db::Database& db, std::int64_t limit);

// The job is done, whatever its state was.
Result<void> db_mark_post_commit_job_done(db::Database& db, std::int64_t job_id);

// One more failed attempt: the job is due again `backoff_seconds` later (at
// least one second), or dead once the attempts reach `max_attempts`. The
// error is kept up to its first 2000 characters.
Result<void> fail_post_commit_job(db::Database& db, std::int64_t job_id, std::string_view error,
                                  std::int32_t max_attempts, std::int64_t backoff_seconds);

}  // namespace pos::checkout
