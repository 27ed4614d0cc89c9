#include "checkout/post_commit_job_store.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <limits>

#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/utf8.hpp"

namespace pos::checkout {
namespace {

constexpr std::size_t kMaxErrorChars = 2000;

Result<SaleOutboxJob> read_job(const db::Row& row) {
  return SaleOutboxJob{.id = TRY(row.get_int64(0)),
                       .sale_id = TRY(row.get_int64(1)),
                       .kind = TRY(row.get_text(2)),
                       .payload = TRY(row.get_text(3)),
                       .status = TRY(row.get_text(4)),
                       .attempts = TRY(row.get_int32(5)),
                       .last_error = TRY(row.get_optional_text(6)),
                       .available_at = TRY(row.get_text(7)),
                       .created_at = TRY(row.get_text(8)),
                       .updated_at = TRY(row.get_text(9))};
}

// The first `count` characters (code points) of a UTF-8 text.
std::string_view leading_chars(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t chars = 0; chars < count && at < text.size(); ++chars) at += db::decode_utf8_char(text, at).length;
  return text.substr(0, at);
}

Error job_not_found(std::int64_t job_id) {
  return Error(fmt::format("Post-commit job {} not found", job_id), ErrorKind::NotFound);
}

}  // namespace

Result<std::vector<SaleOutboxJob>> claim_post_commit_jobs(db::Database& db, std::int64_t limit) {
  const std::int64_t effective_limit = limit < 2 ? 1 : limit;
  auto guard = TRY(db.conn());
  auto& connection = *guard;
  auto transaction = TRY(db::Transaction::immediate(connection));
  const auto ids = TRY(db::query_rows(connection,
                                      "SELECT id FROM sale_post_commit_jobs WHERE status IN ('pending', 'processing') "
                                      "AND available_at <= datetime('now') ORDER BY id ASC LIMIT ?1",
                                      {effective_limit}, db::read_int64));
  std::vector<SaleOutboxJob> jobs;
  jobs.reserve(ids.size());
  for (const auto id : ids) {
    TRY(db::conn_execute(connection,
                         "UPDATE sale_post_commit_jobs SET status = 'processing', available_at = datetime('now', "
                         "'+5 minutes'), updated_at = datetime('now') WHERE id = ?1 AND status IN ('pending', "
                         "'processing')",
                         {id}));
    jobs.push_back(TRY(db::query_row(connection,
                                     "SELECT id, sale_id, kind, payload, status, attempts, last_error, available_at, "
                                     "created_at, updated_at FROM sale_post_commit_jobs WHERE id = ?1",
                                     {id}, read_job)));
  }
  TRY(transaction.commit());
  return jobs;
}

Result<void> db_mark_post_commit_job_done(db::Database& db, std::int64_t job_id) {
  auto guard = TRY(db.conn());
  const auto changed = TRY(db::conn_execute(
      *guard, "UPDATE sale_post_commit_jobs SET status = 'done', updated_at = datetime('now') WHERE id = ?1", {job_id}));
  if (changed == 0) return std::unexpected(job_not_found(job_id));
  return {};
}

Result<void> fail_post_commit_job(db::Database& db, std::int64_t job_id, std::string_view error,
                                  std::int32_t max_attempts, std::int64_t backoff_seconds) {
  auto guard = TRY(db.conn());
  auto& connection = *guard;
  const auto stored = TRY(db::query_optional_row(connection, "SELECT attempts FROM sale_post_commit_jobs WHERE id = ?1",
                                                 {job_id}, [](const db::Row& row) { return row.get_int32(0); }));
  if (!stored) return std::unexpected(job_not_found(job_id));
  const std::int32_t attempts = *stored == std::numeric_limits<std::int32_t>::max() ? *stored : *stored + 1;
  const auto last_error = leading_chars(error, kMaxErrorChars);
  std::int64_t changed = 0;
  if (attempts < max_attempts) {
    const auto delay = fmt::format("+{} seconds", std::max<std::int64_t>(backoff_seconds, 1));
    changed = TRY(db::conn_execute(connection,
                                   "UPDATE sale_post_commit_jobs SET attempts = ?1, last_error = ?2, status = 'pending', "
                                   "available_at = datetime('now', ?3), updated_at = datetime('now') WHERE id = ?4",
                                   {attempts, last_error, delay, job_id}));
  } else {
    changed = TRY(db::conn_execute(connection,
                                   "UPDATE sale_post_commit_jobs SET attempts = ?1, last_error = ?2, status = 'dead', "
                                   "updated_at = datetime('now') WHERE id = ?3",
                                   {attempts, last_error, job_id}));
  }
  if (changed == 0) return std::unexpected(job_not_found(job_id));
  return {};
}

}  // namespace pos::checkout
