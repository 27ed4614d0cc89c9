#include "notifications/poll_loop.hpp"

#include <condition_variable>
#include <mutex>

#include "base/log.hpp"
#include "notifications/bot_update.hpp"

namespace pos::notifications {
namespace {

auto logger() { return log::target("app_lib::notifications::bot"); }

// Sleeps `period` unless a stop is requested first; true when stopped.
bool wait_or_stop(std::stop_token stop, std::chrono::milliseconds period) {
  std::mutex mutex;
  std::condition_variable_any cv;
  std::unique_lock lock(mutex);
  return cv.wait_for(lock, stop, period, [] { return false; }) || stop.stop_requested();
}

}  // namespace

json::Value get_updates_request(std::int64_t cursor) {
  json::Object body;
  body.set("offset", json::Value(cursor + 1));
  body.set("timeout", json::Value(std::int64_t{0}));
  body.set("limit", json::Value(std::int64_t{100}));
  body.set("allowed_updates", json::Value(json::Array{json::Value("message"), json::Value("callback_query")}));
  return json::Value(std::move(body));
}

void poll_bot(const BotContext& ctx, const BotEntry& bot) {
  const auto answer = ctx.client.get_updates(bot.token, get_updates_request(bot.cursor));
  if (!answer) {
    logger()->debug("notifications: bot poll for @{} failed: {}", bot.bot_username, display_text(answer.error()));
    return;
  }
  std::int64_t highest = bot.cursor;
  if (answer->is_array()) {
    for (const auto& raw : answer->as_array()) {
      // One unreadable update is skipped; its id, when readable, still moves
      // the cursor past it so it is not fetched for ever.
      const auto batch = split_update_batch(json::Value(json::Array{raw}));
      if (batch.last_update_id && *batch.last_update_id > highest) highest = *batch.last_update_id;
      for (const auto& skipped : batch.skipped)
        logger()->warn("notifications: skipped an unreadable update for @{}: {}", bot.bot_username, skipped.error);
      for (const auto& update : batch.updates) {
        if (update.callback_query) {
          handle_bot_update(ctx, bot, *update.callback_query);
        } else if (update.message) {
          handle_text_message(ctx, bot, *update.message);
        }
      }
    }
  }
  if (highest > bot.cursor) save_bot_cursor(ctx.db, bot.bot_username, highest);
}

void run_poll_pass(const BotContext& ctx, const SealingKey& key) {
  auto bots = collect_active_bots(ctx.db, key);
  if (!bots) {
    logger()->debug("notifications: collect_active_bots failed: {}", bots.error().message);
    return;
  }
  for (const auto& [name, bot] : *bots) poll_bot(ctx, bot);
}

void poll_telegram_updates(std::stop_token stop, const BotContext& ctx, const SealingKey& key, PollTiming timing) {
  logger()->info("notifications: interactive bot loop started");
  cleanup_stale_pending(ctx.db);
  if (wait_or_stop(stop, timing.first_wait)) return;
  std::uint32_t passes = 0;
  while (!stop.stop_requested()) {
    run_poll_pass(ctx, key);
    ++passes;
    if (timing.cleanup_every != 0 && passes % timing.cleanup_every == 0) cleanup_stale_pending(ctx.db);
    if (wait_or_stop(stop, timing.pause)) return;
  }
}

}  // namespace pos::notifications
