#include "checkout/post_commit_jobs.hpp"

#include "db/statement.hpp"
#include "db/value_helpers.hpp"

namespace pos::checkout {

Result<void> enqueue_post_commit_job(db::Connection& connection, std::int64_t sale_id, const PendingPostCommitJob& job) {
  // A job without a kind has no effect command to carry it out.
  if (db::trim_unicode(job.kind).empty()) return {};
  TRY(db::conn_execute(connection, "INSERT INTO sale_post_commit_jobs (sale_id, kind, payload) VALUES (?1, ?2, ?3)",
                       {sale_id, job.kind, job.payload}));
  return {};
}

}  // namespace pos::checkout
