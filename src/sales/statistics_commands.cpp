// The dashboard's figures: sales totals, the scanner counters, profit, the
// daily trend and the peak hours. Every command reads only and needs a
// signed-in, active user; none needs a permission key.
#include "sales/profit_stats_store.hpp"
#include "sales/sales_commands.hpp"
#include "sales/sales_stats_counters.hpp"
#include "sales/sales_stats_store.hpp"
#include "sales/sales_trend_store.hpp"

namespace pos::sales {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

// The two bounds of a range, handed on exactly as received.
struct Range {
  std::string from;
  std::string to;
};

Result<Range> read_range(CommandContext& ctx) {
  auto from = TRY(ctx.arg<std::string>("dateFrom"));
  auto to = TRY(ctx.arg<std::string>("dateTo"));
  return Range{std::move(from), std::move(to)};
}

template <class Record>
Result<CommandAnswer> answer(Result<Record> result) {
  return CommandAnswer::record(TRY(std::move(result)));
}

Result<CommandAnswer> get_stats(CommandContext& ctx) {
  // The counters say how busy the shop's scanners are: signed-in users only.
  TRY(ctx.require_session());
  return CommandAnswer::record(scanner_counters().snapshot());
}

Result<CommandAnswer> get_sales_stats(CommandContext& ctx) {
  TRY(ctx.require_session());
  return answer(db_get_sales_stats(ctx.db()));
}

Result<CommandAnswer> get_today_stats(CommandContext& ctx) {
  TRY(ctx.require_session());
  return answer(db_get_today_stats(ctx.db()));
}

Result<CommandAnswer> get_profit_stats(CommandContext& ctx) {
  TRY(ctx.require_session());
  return answer(db_get_profit_stats(ctx.db()));
}

Result<CommandAnswer> get_realized_profit_stats(CommandContext& ctx) {
  const auto days = TRY(ctx.arg<std::int32_t>("days"));
  TRY(ctx.require_session());
  return answer(db_get_realized_profit_stats(ctx.db(), days));
}

Result<CommandAnswer> get_realized_profit_stats_range(CommandContext& ctx) {
  const auto range = TRY(read_range(ctx));
  TRY(ctx.require_session());
  return answer(db_get_realized_profit_stats_range(ctx.db(), range.from, range.to));
}

Result<CommandAnswer> get_today_realized_profit(CommandContext& ctx) {
  TRY(ctx.require_session());
  return CommandAnswer(json::Value(TRY(db_get_today_realized_profit(ctx.db()))));
}

Result<CommandAnswer> get_sales_trend(CommandContext& ctx) {
  const auto days = TRY(ctx.arg<std::int32_t>("days"));
  TRY(ctx.require_session());
  return answer(db_get_sales_trend(ctx.db(), days));
}

Result<CommandAnswer> get_sales_trend_range(CommandContext& ctx) {
  const auto range = TRY(read_range(ctx));
  TRY(ctx.require_session());
  return answer(db_get_sales_trend_range(ctx.db(), range.from, range.to));
}

Result<CommandAnswer> get_peak_hours_analysis(CommandContext& ctx) {
  const auto days = TRY(ctx.arg<std::int32_t>("days"));
  TRY(ctx.require_session());
  return answer(db_get_peak_hours_analysis(ctx.db(), days));
}

Result<CommandAnswer> get_peak_hours_analysis_range(CommandContext& ctx) {
  const auto range = TRY(read_range(ctx));
  TRY(ctx.require_session());
  return answer(db_get_peak_hours_analysis_range(ctx.db(), range.from, range.to));
}

Result<CommandAnswer> get_peak_hours_matrix_range(CommandContext& ctx) {
  const auto range = TRY(read_range(ctx));
  TRY(ctx.require_session());
  return answer(db_get_peak_hours_matrix_range(ctx.db(), range.from, range.to));
}

}  // namespace

void register_statistics_commands(commands::CommandTable& table) {
  table.add("get_stats", get_stats);
  table.add("get_sales_stats", get_sales_stats);
  table.add("get_today_stats", get_today_stats);
  table.add("get_profit_stats", get_profit_stats);
  table.add("get_realized_profit_stats", get_realized_profit_stats);
  table.add("get_realized_profit_stats_range", get_realized_profit_stats_range);
  table.add("get_today_realized_profit", get_today_realized_profit);
  table.add("get_sales_trend", get_sales_trend);
  table.add("get_sales_trend_range", get_sales_trend_range);
  table.add("get_peak_hours_analysis", get_peak_hours_analysis);
  table.add("get_peak_hours_analysis_range", get_peak_hours_analysis_range);
  table.add("get_peak_hours_matrix_range", get_peak_hours_matrix_range);
}

}  // namespace pos::sales
