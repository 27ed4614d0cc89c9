// The jobs name sales and their money; carrying them out changes shop state,
// so every command needs a signed-in user allowed to check out.
#include "checkout/post_commit_commands.hpp"

#include "checkout/post_commit_job_store.hpp"

namespace pos::checkout {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kCheckoutKey = "checkout";

Result<CommandAnswer> list_pending_post_commit_jobs(CommandContext& ctx) {
  const auto limit = TRY(ctx.arg<std::optional<std::int64_t>>("limit")).value_or(50);
  TRY(ctx.require_permission(kCheckoutKey));
  return CommandAnswer::json_text(json::to_text(TRY(claim_post_commit_jobs(ctx.db(), limit))));
}

Result<CommandAnswer> mark_post_commit_job_done(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  TRY(ctx.require_permission(kCheckoutKey));
  TRY(db_mark_post_commit_job_done(ctx.db(), id));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> mark_post_commit_job_failed(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  const auto error = TRY(ctx.arg<std::string>("error"));
  const auto backoff = TRY(ctx.arg<std::optional<std::int64_t>>("backoffSeconds")).value_or(30);
  const auto max_attempts = TRY(ctx.arg<std::optional<std::int32_t>>("maxAttempts")).value_or(8);
  TRY(ctx.require_permission(kCheckoutKey));
  TRY(fail_post_commit_job(ctx.db(), id, error, max_attempts, backoff));
  return CommandAnswer(json::Value());
}

}  // namespace

void register_post_commit_commands(commands::CommandTable& table) {
  table.add("list_pending_post_commit_jobs", list_pending_post_commit_jobs);
  table.add("mark_post_commit_job_done", mark_post_commit_job_done);
  table.add("mark_post_commit_job_failed", mark_post_commit_job_failed);
}

}  // namespace pos::checkout
