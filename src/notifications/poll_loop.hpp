// The bot poll loop: the one background task that asks Telegram for what
// people sent the shop's bots and hands every update, in order, to the text
// or the button-press handler. The cursor of a bot is saved only after the
// last update of an answer was handled, so updates are handled at least once.
#pragma once

#include <chrono>
#include <cstdint>
#include <stop_token>

#include "notifications/poll_bot_set.hpp"
#include "notifications/sealing.hpp"

namespace pos::notifications {

// The getUpdates body for a bot whose handled cursor is `cursor`.
json::Value get_updates_request(std::int64_t cursor);

// One getUpdates exchange of one bot and the handling of its updates. A
// failed exchange is logged at debug level and leaves the cursor as it was.
void poll_bot(const BotContext& ctx, const BotEntry& bot);

// One pass: collect the bots, poll each in turn.
void run_poll_pass(const BotContext& ctx, const SealingKey& key);

struct PollTiming {
  std::chrono::milliseconds first_wait{8000};
  std::chrono::milliseconds pause{4000};
  std::uint32_t cleanup_every = 900;
};

// Runs until `stop` is requested: clean-up, the first wait, then passes with
// a pause between them and a clean-up every `cleanup_every` passes.
void poll_telegram_updates(std::stop_token stop, const BotContext& ctx, const SealingKey& key,
                           PollTiming timing = {});

}  // namespace pos::notifications
