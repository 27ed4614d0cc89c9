// The result cards of the sales questions: small JSON objects with
// `entity_type`, `title`, `subtitle`, `action` and one payload key naming what
// the card opens. Subtitles are English in every language.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/statement.hpp"
#include "json/value.hpp"

namespace pos::sales {

// An amount as a plain whole number: nearest, an exact half to the even
// neighbour; no sign for a value that rounds to zero.
std::string whole_amount_text(double amount);

// A product with stock on hand that sold in the last 14 days.
struct StockoutRiskRow {
  std::string barcode;
  std::string name;
  std::int64_t stock_quantity = 0;
  std::int64_t sold = 0;
};

// Columns 0 barcode, 1 name (texts), 2 stock, 3 units sold (integers).
Result<StockoutRiskRow> read_stockout_risk_row(const db::Row& row);

json::Value customer_card(const std::string& customer_id, const std::string& name, double lifetime_spend);
json::Value sales_day_card(const std::string& day, double revenue);
json::Value top_product_card(const std::string& barcode, const std::string& name, std::int64_t quantity);
json::Value margin_report_card(std::string title, double gross, double percent);
json::Value below_cost_product_card(const std::string& barcode, const std::string& name, std::int64_t lines);
// "12 in stock · 30 sold / 14d", opening the product by its barcode.
json::Value stockout_risk_card(const StockoutRiskRow& row);
json::Value today_report_card(std::string title, double revenue, std::int64_t count);

}  // namespace pos::sales
