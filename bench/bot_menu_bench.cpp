// One pass of the bot poll loop over 10 bots, each with one paired chat and
// 100 queued "/menu" messages, against the fake Bot API on 127.0.0.1 and a
// store database in a temp folder: the pass collects the bots (channel list,
// token unseal, cursor read), fetches each bot's updates, answers every
// message with the main menu and saves each cursor. The figure is the median
// of 5 passes, in milliseconds per update.
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "db/statement.hpp"
#include "json/json.hpp"
#include "notifications/channel_store.hpp"
#include "notifications/poll_loop.hpp"
#include "schema/init_schema.hpp"
#include "support/fake_bot_api.hpp"

namespace {

using namespace pos;
using Clock = std::chrono::steady_clock;

constexpr int kBots = 10;
constexpr int kUpdatesPerBot = 100;
constexpr int kRuns = 5;

std::string token_of(int bot) {
  return std::to_string(100000 + bot) + ":" + std::string(35, static_cast<char>('A' + bot));
}

}  // namespace

int main() {
  spdlog::set_level(spdlog::level::warn);
  const auto folder = std::filesystem::temp_directory_path() / ("bot-menu-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  auto opened = db::open_store_database(folder / "store.db");
  if (!opened) {
    std::fprintf(stderr, "open: %s\n", opened.error().message.c_str());
    return 1;
  }
  db::Database db(std::move(*opened));
  test::FakeBotApi api;
  notifications::SealingKey key;
  key.key.fill(3);
  for (int bot = 0; bot < kBots; ++bot) {
    const auto name = "bench_bot_" + std::to_string(bot);
    api.add_bot(token_of(bot), bot + 1, name);
    auto created = notifications::create_channel(db, key, "Phone " + std::to_string(bot), name, token_of(bot));
    if (!created || !notifications::activate_channel(db, created->id, std::to_string(9000 + bot))) {
      std::fprintf(stderr, "channel set-up failed\n");
      return 1;
    }
  }
  notifications::BotContext ctx{db,
                                notifications::TelegramClient(notifications::make_service_http_client(), api.base_url()),
                                {},
                                {}};
  std::int64_t next_id = 1;
  std::vector<double> per_update;
  for (int run = 0; run <= kRuns; ++run) {
    for (int bot = 0; bot < kBots; ++bot)
      for (int i = 0; i < kUpdatesPerBot; ++i)
        api.push_update(token_of(bot), *json::parse_json_value_text(
                                           R"({"update_id":)" + std::to_string(next_id++) +
                                           R"(,"message":{"message_id":1,"chat":{"id":)" + std::to_string(9000 + bot) +
                                           R"(,"type":"private"},"text":"/menu"}})"));
    api.clear_requests();
    const auto start = Clock::now();
    notifications::run_poll_pass(ctx, key);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const auto answered = api.requests("sendMessage").size();
    if (answered != static_cast<std::size_t>(kBots * kUpdatesPerBot)) {
      std::fprintf(stderr, "pass answered %zu updates\n", answered);
      return 1;
    }
    if (run > 0) per_update.push_back(ms / (kBots * kUpdatesPerBot));  // the first pass warms up
  }
  std::sort(per_update.begin(), per_update.end());
  std::printf("poll pass, %d bots x %d \"/menu\" updates: %.3f ms per update (median of %d passes)\n", kBots,
              kUpdatesPerBot, per_update[per_update.size() / 2], kRuns);
  std::filesystem::remove_all(folder);
  return 0;
}
