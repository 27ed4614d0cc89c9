#include "sales/sales_questions_cards.hpp"

#include <cmath>

#include <fmt/format.h>

namespace pos::sales {
namespace {

json::Value card(std::string_view entity_type, std::string title, std::string subtitle, std::string_view action,
                 std::string_view payload_key, std::string payload) {
  json::Object out;
  out.set("entity_type", json::Value(entity_type));
  out.set("title", json::Value(std::move(title)));
  out.set("subtitle", json::Value(std::move(subtitle)));
  out.set("action", json::Value(action));
  out.set(std::string(payload_key), json::Value(std::move(payload)));
  return json::Value(std::move(out));
}

}  // namespace

std::string whole_amount_text(double amount) {
  // nearbyint rounds ties to even in the default rounding mode; + 0.0 drops a minus zero.
  return fmt::format("{:.0f}", std::nearbyint(amount) + 0.0);
}

Result<StockoutRiskRow> read_stockout_risk_row(const db::Row& row) {
  StockoutRiskRow out;
  out.barcode = TRY(row.get_text(0));
  out.name = TRY(row.get_text(1));
  out.stock_quantity = TRY(row.get_int64(2));
  out.sold = TRY(row.get_int64(3));
  return out;
}

json::Value customer_card(const std::string& customer_id, const std::string& name, double lifetime_spend) {
  return card("customer", name, whole_amount_text(lifetime_spend) + " lifetime spend", "open_customer",
              "customer_id", customer_id);
}

json::Value sales_day_card(const std::string& day, double revenue) {
  return card("sales_day", day, whole_amount_text(revenue) + " revenue", "open_sales", "date", day);
}

json::Value top_product_card(const std::string& barcode, const std::string& name, std::int64_t quantity) {
  return card("product", name, fmt::format("{} units · last 30 days", quantity), "open_product", "barcode", barcode);
}

json::Value margin_report_card(std::string title, double gross, double percent) {
  return card("report", std::move(title), fmt::format("{} gross margin ({}%)", whole_amount_text(gross), percent + 0.0),
              "open_analytics", "report", "margin");
}

json::Value below_cost_product_card(const std::string& barcode, const std::string& name, std::int64_t lines) {
  return card("product", name, fmt::format("{} at-or-below cost sales", lines), "open_product", "barcode", barcode);
}

json::Value stockout_risk_card(const StockoutRiskRow& row) {
  return card("product", row.name, fmt::format("{} in stock · {} sold / 14d", row.stock_quantity, row.sold),
              "open_product", "barcode", row.barcode);
}

json::Value today_report_card(std::string title, double revenue, std::int64_t count) {
  return card("report", std::move(title), fmt::format("{} · {} transactions", whole_amount_text(revenue), count),
              "open_sales", "report", "today");
}

}  // namespace pos::sales
