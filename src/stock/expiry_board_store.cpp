#include "stock/expiry_board_store.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "stock/stock_level_clock.hpp"

namespace pos::stock {
namespace {

// Every dated item in stock. ?1 is "now" (UTC) in every statement.
constexpr std::string_view kRiskSet =
    "WITH risk AS ("
    "SELECT b.id AS lot_id, b.product_barcode AS barcode, p.name AS name, COALESCE(p.category, '') AS category, "
    "b.batch_id AS batch_id, b.expiry_date AS expiry_date, b.quantity AS quantity, "
    "COALESCE(p.cost_price_cents, 0) AS cost_cents, p.image_url AS image_url, "
    "COALESCE(b.storage_zone_id, ps.zone_id) AS zone_id, b.supplier_id AS supplier_id, "
    "b.received_date AS received_date, p.stock_quantity AS stock_quantity, p.unit AS unit "
    "FROM product_batches b JOIN products p ON p.barcode = b.product_barcode "
    "LEFT JOIN product_storage ps ON ps.product_barcode = p.barcode "
    "WHERE b.quantity > 0 AND b.expiry_date IS NOT NULL "
    "UNION ALL "
    "SELECT -p.rowid, p.barcode, p.name, COALESCE(p.category, ''), COALESCE(p.batch_id, ''), p.expiry_date, "
    "p.stock_quantity, COALESCE(p.cost_price_cents, 0), p.image_url, ps.zone_id, p.supplier_id, NULL, "
    "p.stock_quantity, p.unit "
    "FROM products p LEFT JOIN product_storage ps ON ps.product_barcode = p.barcode "
    "WHERE p.stock_quantity > 0 AND p.expiry_date IS NOT NULL AND NOT EXISTS (SELECT 1 FROM product_batches b2 "
    "WHERE b2.product_barcode = p.barcode AND b2.quantity > 0 AND b2.expiry_date IS NOT NULL)) ";

constexpr std::string_view kTail =
    " FROM risk r LEFT JOIN storage_zones z ON z.id = r.zone_id LEFT JOIN suppliers s ON s.id = r.supplier_id ";

struct Bucket {
  std::string_view key;       // in the summary
  std::string_view argument;  // the `bucket` filter's word
  std::string_view clause;
};

constexpr std::array<Bucket, 6> kBuckets = {{
    {"expired", "expired", "DATE(r.expiry_date) < DATE(?1)"},
    {"today", "today", "DATE(r.expiry_date) = DATE(?1)"},
    {"tomorrow", "tomorrow", "DATE(r.expiry_date) = DATE(?1, '+1 day')"},
    {"this_week", "week", "DATE(r.expiry_date) > DATE(?1, '+1 day') AND DATE(r.expiry_date) <= DATE(?1, '+7 days')"},
    {"this_month", "month",
     "DATE(r.expiry_date) > DATE(?1, '+7 days') AND DATE(r.expiry_date) <= DATE(?1, '+30 days')"},
    {"later", "later", "DATE(r.expiry_date) > DATE(?1, '+30 days')"},
}};

// Money at risk leaves the board in currency units, rounded to whole cents.
double cents_to_units(double cents) { return static_cast<double>(db::round_half_away_saturating(cents)) / 100.0; }

json::Value optional_text(std::optional<std::string> text) { return json::json_value_from_opt_str(text); }

Result<json::Value> read_item_row(const db::Row& row) {
  const auto quantity = TRY(row.get_double(6));
  const auto cost_cents = TRY(row.get_int64(7));
  json::Object item;
  item.set("batch_internal_id", TRY(row.get_int64(0)));
  item.set("barcode", TRY(row.get_text(1)));
  item.set("name", TRY(row.get_text(2)));
  item.set("category", TRY(row.get_text(3)));
  item.set("batch_id", TRY(row.get_text(4)));
  item.set("expiry_date", optional_text(TRY(row.get_optional_text(5))));
  item.set("quantity", quantity);
  item.set("unit_cost", static_cast<double>(cost_cents) / 100.0);
  item.set("value_at_risk", cents_to_units(quantity * static_cast<double>(cost_cents)));
  item.set("image_url", optional_text(TRY(row.get_optional_text(8))));
  item.set("zone_id", optional_text(TRY(row.get_optional_text(9))));
  item.set("zone_name", optional_text(TRY(row.get_optional_text(10))));
  item.set("zone_kind", optional_text(TRY(row.get_optional_text(11))));
  const auto supplier_id = TRY(row.get_optional_int64(12));
  item.set("supplier_id", supplier_id ? json::Value(*supplier_id) : json::Value());
  item.set("supplier_name", optional_text(TRY(row.get_optional_text(13))));
  item.set("received_date", optional_text(TRY(row.get_optional_text(14))));
  item.set("stock_quantity", TRY(row.get_double(15)));
  item.set("unit", optional_text(TRY(row.get_optional_text(16))));
  item.set("days_left", TRY(row.get_int64(17)));
  return json::Value(std::move(item));
}

std::string summary_columns() {
  std::string sql = "SELECT COUNT(*), COALESCE(SUM(r.quantity * r.cost_cents), 0)";
  for (const auto& bucket : kBuckets) {
    sql += ", COALESCE(SUM(CASE WHEN ";
    sql += bucket.clause;
    sql += " THEN 1 ELSE 0 END), 0), COALESCE(SUM(CASE WHEN ";
    sql += bucket.clause;
    sql += " THEN r.quantity * r.cost_cents ELSE 0 END), 0)";
  }
  return sql;
}

}  // namespace

Result<json::Value> db_get_expiry_risk_board(db::Database& db, const ExpiryBoardQuery& query,
                                             std::chrono::system_clock::time_point now) {
  const auto horizon = std::clamp<std::int64_t>(query.horizon_days, 1, 730);
  std::vector<db::SqlValue> values{utc_sql_time(now), "+" + std::to_string(horizon) + " days"};
  std::string filter = "WHERE DATE(r.expiry_date) <= DATE(?1, ?2)";

  if (query.zone_id && !query.zone_id->empty() && *query.zone_id != "all") {
    if (*query.zone_id == "__none__" || *query.zone_id == "unassigned") {
      filter += " AND r.zone_id IS NULL";
    } else {
      values.emplace_back(*query.zone_id);
      filter += " AND r.zone_id = ?" + std::to_string(values.size());
    }
  }
  if (query.search) {
    const std::string term(db::trim_unicode(*query.search));
    if (!term.empty()) {
      values.emplace_back("%" + term + "%");
      const auto p = "?" + std::to_string(values.size());
      filter += " AND (r.name LIKE " + p + " OR r.barcode LIKE " + p + " OR r.batch_id LIKE " + p +
                " OR r.category LIKE " + p + " OR COALESCE(s.name, '') LIKE " + p +
                " OR COALESCE(z.name, '') LIKE " + p + " OR DATE(r.expiry_date) LIKE " + p + ")";
    }
  }
  auto bucket_filter = filter;
  if (query.bucket) {
    const auto word = db::trim_unicode(*query.bucket);
    const auto chosen = std::ranges::find(kBuckets, word, &Bucket::argument);
    if (chosen != kBuckets.end()) bucket_filter += " AND " + std::string(chosen->clause);
  }

  std::vector<db::Param> params(values.begin(), values.end());
  auto c = TRY(db.conn());

  json::Object summary;
  TRY(db::for_each_row(*c, std::string(kRiskSet) + summary_columns() + std::string(kTail) + filter, params,
                       [&](const db::Row& row) -> Result<void> {
                         summary.set("total", TRY(row.get_int64(0)));
                         summary.set("value_at_risk", cents_to_units(TRY(row.get_double(1))));
                         int column = 2;
                         for (const auto& bucket : kBuckets) {
                           summary.set(std::string(bucket.key), TRY(row.get_int64(column++)));
                           summary.set(std::string(bucket.key) + "_value",
                                       cents_to_units(TRY(row.get_double(column++))));
                         }
                         return {};
                       }));

  std::int64_t matching = 0;
  TRY(db::for_each_row(*c, std::string(kRiskSet) + "SELECT COUNT(*)" + std::string(kTail) + bucket_filter, params,
                       [&](const db::Row& row) -> Result<void> {
                         matching = TRY(row.get_int64(0));
                         return {};
                       }));

  const auto n = values.size();
  params.emplace_back(std::clamp<std::int64_t>(query.limit, 1, 400));
  params.emplace_back(std::max<std::int64_t>(query.offset, 0));
  json::Array items;
  TRY(db::for_each_row(
      *c,
      std::string(kRiskSet) +
          "SELECT r.lot_id, r.barcode, r.name, r.category, r.batch_id, r.expiry_date, r.quantity, r.cost_cents, "
          "r.image_url, r.zone_id, z.name, z.kind, r.supplier_id, s.name, r.received_date, r.stock_quantity, r.unit, "
          "CAST(JULIANDAY(DATE(r.expiry_date)) - JULIANDAY(DATE(?1)) AS INTEGER)" +
          std::string(kTail) + bucket_filter +
          " ORDER BY DATE(r.expiry_date) ASC, (r.quantity * r.cost_cents) DESC, r.lot_id LIMIT ?" +
          std::to_string(n + 1) + " OFFSET ?" + std::to_string(n + 2),
      params, [&](const db::Row& row) -> Result<void> {
        items.push_back(TRY(read_item_row(row)));
        return {};
      }));

  return json::Value::object({{"items", json::Value(std::move(items))},
                              {"summary", json::Value(std::move(summary))},
                              {"matching", json::Value(matching)},
                              {"horizon_days", json::Value(horizon)}});
}

}  // namespace pos::stock
