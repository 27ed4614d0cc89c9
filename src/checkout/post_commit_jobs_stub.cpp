// PLACEHOLDER until the post-commit jobs land.
#include "checkout/post_commit_jobs.hpp"

namespace pos::checkout {

Result<void> enqueue_post_commit_job(db::Connection&, std::int64_t, const PendingPostCommitJob&) { return {}; }

}  // namespace pos::checkout
