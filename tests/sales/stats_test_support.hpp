// A store database with the statistics commands, and a shop's worth of sales
// and returns on pinned days together with the figures they must give, added
// up by hand here from the same rows.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "commands/commands_test_support.hpp"
#include "db/row_reading.hpp"
#include "sales/sales_commands.hpp"

namespace pos::test {

class StatsTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    commands::CommandTable table;
    sales::register_statistics_commands(table);
    start(std::move(table));
  }

  // The answer's text exactly as the command wrote it (keys in its order),
  // or "ERR: " and the failure text.
  std::string call_text(const std::string& name, const std::string& body = "{}") {
    auto parsed = json::parse_json_value_text(body);
    EXPECT_TRUE(parsed) << body;
    auto promise = std::make_shared<std::promise<Result<std::string>>>();
    auto future = promise->get_future();
    if (!dispatcher_->dispatch({name, parsed.value_or(json::Value()), [promise](Result<std::string> r) {
                                  promise->set_value(std::move(r));
                                }}))
      return "NOT TAKEN";
    if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return "NO ANSWER";
    auto answer = future.get();
    return answer ? *answer : "ERR: " + answer.error().message;
  }

  json::Value call_value(const std::string& name, const std::string& body = "{}") {
    const auto text = call_text(name, body);
    auto value = json::parse_json_value_text(text);
    EXPECT_TRUE(value) << name << " " << body << ": " << text;
    return value.value_or(json::Value());
  }

  // Text of a SQL expression's value (SQLite's own clock and calendar).
  std::string sql_text(const std::string& expression) {
    auto g = guard();
    auto value = db::query_row(*g, "SELECT " + expression, {}, db::read_text);
    EXPECT_TRUE(value) << expression << ": " << value.error().message;
    return value.value_or("");
  }
};

// ---------------------------------------------------------------- the shop

struct ShopProduct {
  std::int64_t id;
  std::string barcode;
  std::int64_t price_cents;
  // What the product row stores; the effective cost follows the older-row rule.
  std::optional<std::int64_t> cost_cents_column;
  std::optional<double> cost_real_column;
  std::int64_t stock;

  std::int64_t cost() const {
    if (cost_cents_column || !cost_real_column) return cost_cents_column.value_or(0);
    return static_cast<std::int64_t>(std::llround(*cost_real_column * 100));
  }
};

struct ShopLine {
  std::int64_t product_id;
  std::string barcode;
  std::int64_t quantity;
  std::int64_t subtotal_cents;
  std::optional<std::int64_t> cost_at_sale;
  bool voided = false;
};

struct ShopSale {
  std::int64_t id;
  std::string timestamp;  // "YYYY-MM-DD HH:MM:SS", UTC
  bool paid = true;
  bool legacy_total = false;  // cents column left at 0, the real column holds the total
  std::int64_t subtotal_cents = 0;
  std::int64_t discount_cents = 0;
  std::int64_t items_count = 0;
  std::vector<ShopLine> lines;

  std::int64_t total_cents() const { return subtotal_cents - discount_cents; }
};

struct ShopReturn {
  std::optional<std::int64_t> sale_id;
  std::string barcode;
  std::optional<std::int64_t> quantity;
  std::int64_t refund_cents;
  std::string status;
  std::string completed_at, updated_at, created_at;  // "" stored as ''

  bool counted() const {
    std::string upper = status;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    return upper == "COMPLETED" && refund_cents > 0;
  }
  std::string effective() const {
    if (!completed_at.empty()) return completed_at;
    if (!updated_at.empty()) return updated_at;
    return created_at;
  }
};

inline std::string day_of(const std::string& timestamp) { return timestamp.substr(0, 10); }
inline int hour_of(const std::string& timestamp) { return std::stoi(timestamp.substr(11, 2)); }
inline int weekday_of(const std::string& timestamp) {
  using namespace std::chrono;
  const year_month_day date{year{std::stoi(timestamp.substr(0, 4))},
                            month{static_cast<unsigned>(std::stoi(timestamp.substr(5, 2)))},
                            day{static_cast<unsigned>(std::stoi(timestamp.substr(8, 2)))}};
  return static_cast<int>(weekday{sys_days{date}}.c_encoding());
}

struct DayFigures {
  std::int64_t revenue_cents = 0, transactions = 0, items = 0;
  friend bool operator==(const DayFigures&, const DayFigures&) = default;
};

struct ProfitFigures {
  std::int64_t revenue = 0, with_cost = 0, profit = 0, without_cost = 0;
  std::int64_t products_with_cost = 0, products_without_cost = 0, sales = 0;
};

class Shop {
 public:
  // About three hundred sales over ten days of March 2024 at every hour,
  // some unpaid, some with a discount, voided lines, older rows keeping money
  // in the real columns; returns in every status and spelling, most of them
  // dated days after their sale, some past the last day of sales.
  Shop() {
    products_ = {
        {1, "P1", 500, 300, 3.0, 40},        {2, "P2", 800, 0, 8.0, 10},  // cents 0: no cost, real ignored
        {3, "P3", 400, std::nullopt, 2.5, 7}, {4, "P4", 1500, 1000, 10.0, 3},
        {5, "P5", 250, std::nullopt, std::nullopt, 100}, {6, "P6", 900, 500, 5.0, 0},
    };
    for (int i = 0; i < 300; ++i) {
      ShopSale sale;
      sale.id = i + 1;
      sale.timestamp = fmt::format("2024-03-{:02} {:02}:{:02}:{:02}", 1 + i % 10, (i * 7) % 24, i % 60, (i * 13) % 60);
      sale.paid = i % 13 != 5;
      sale.legacy_total = i % 19 == 3;
      const int line_count = 1 + i % 3;
      for (int k = 0; k < line_count; ++k) {
        const auto& product = products_[static_cast<std::size_t>((i + k) % 6)];
        ShopLine line{product.id, product.barcode, 1 + (i + k) % 3, 0, std::nullopt, false};
        line.subtotal_cents = line.quantity * product.price_cents;
        if (i % 11 == 0) line.cost_at_sale = 0;  // frozen as unknown, whatever the product says now
        else if ((i + k) % 4 != 0) line.cost_at_sale = product.cost() + 10 * (i % 3);
        line.voided = k == 1 && i % 17 == 0;
        sale.subtotal_cents += line.subtotal_cents;
        sale.items_count += line.quantity;
        sale.lines.push_back(line);
      }
      if (i % 5 == 0) sale.discount_cents = sale.subtotal_cents / 10 + 3;
      sales_.push_back(sale);
    }
    const char* statuses[] = {"COMPLETED", "completed", "Completed", "PENDING", "REJECTED", "COMPLETED"};
    for (int j = 0; j < 45; ++j) {
      const ShopSale& sale = sales_[static_cast<std::size_t>(j * 6 + 1)];
      ShopReturn r;
      r.sale_id = sale.id;
      r.barcode = sale.lines.front().barcode;
      r.quantity = 1;
      r.refund_cents = j % 7 == 4 ? 0 : sale.lines.front().subtotal_cents / sale.lines.front().quantity - 25 * (j % 3);
      r.status = statuses[j % 6];
      // Three days after the sale (two days past the last day of sales for
      // the latest), at another hour.
      const std::string day = fmt::format("2024-03-{:02}", std::stoi(sale.timestamp.substr(8, 2)) + 3);
      const std::string when = fmt::format("{} {:02}:15:00", day, (j * 5) % 24);
      r.created_at = fmt::format("2024-03-{:02} 08:00:00", std::stoi(sale.timestamp.substr(8, 2)));
      if (j % 4 == 1) r.updated_at = when;           // completed_at left empty
      else if (j % 4 == 2) r.created_at = when;      // only created_at set
      else r.completed_at = when, r.updated_at = r.created_at;
      returns_.push_back(r);
    }
    // A return without its sale takes the catalogue's cost; one of a barcode
    // the catalogue does not know has no cost; one refunding less than the
    // goods cost takes back no profit.
    returns_.push_back({std::nullopt, "P4", 2, 1800, "COMPLETED", "2024-03-06 12:30:00", "", "2024-03-06 12:00:00"});
    returns_.push_back({std::nullopt, "GONE", 1, 700, "COMPLETED", "2024-03-07 09:05:00", "", "2024-03-07 09:00:00"});
    returns_.push_back({std::nullopt, "P1", 3, 300, "COMPLETED", "2024-03-02 18:40:00", "", "2024-03-02 18:00:00"});
  }

  const std::vector<ShopSale>& sales() const { return sales_; }
  const std::vector<ShopReturn>& returns() const { return returns_; }
  const std::vector<ShopProduct>& products() const { return products_; }

  // The rows as SQL, in one transaction.
  std::string insert_sql() const {
    std::string sql = "BEGIN;";
    for (const auto& p : products_) {
      sql += fmt::format(
          "INSERT INTO products (id, barcode, name, price, price_cents, cost_price, cost_price_cents, stock_quantity) "
          "VALUES ({}, '{}', '{}', {}, {}, {}, {}, {});",
          p.id, p.barcode, p.barcode, p.price_cents / 100.0, p.price_cents,
          p.cost_real_column ? fmt::format("{}", *p.cost_real_column) : "NULL",
          p.cost_cents_column ? std::to_string(*p.cost_cents_column) : "NULL", p.stock);
    }
    for (const auto& s : sales_) {
      sql += fmt::format(
          "INSERT INTO sales (id, timestamp, device_id, total_amount, total_amount_cents, items_count, payment_status, "
          "subtotal, subtotal_cents, discount_amount, discount_amount_cents) VALUES ({}, '{}', 'till', {}, {}, {}, "
          "'{}', {}, {}, {}, {});",
          s.id, s.timestamp, s.total_cents() / 100.0, s.legacy_total ? 0 : s.total_cents(), s.items_count,
          s.paid ? "paid" : "unpaid", s.subtotal_cents / 100.0, s.subtotal_cents, s.discount_cents / 100.0,
          s.discount_cents);
      for (const auto& l : s.lines) {
        sql += fmt::format(
            "INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, subtotal, "
            "subtotal_cents, cost_price_cents_at_sale, item_status) VALUES ({}, {}, '{}', '{}', {}, {}, {}, {}, {}, "
            "'{}');",
            s.id, l.product_id, l.barcode, l.barcode, l.quantity, l.subtotal_cents / l.quantity / 100.0,
            l.subtotal_cents / 100.0, l.subtotal_cents, l.cost_at_sale ? std::to_string(*l.cost_at_sale) : "NULL",
            l.voided ? "voided" : "completed");
      }
    }
    int n = 0;
    for (const auto& r : returns_) {
      // Every third return keeps its refund only in the real column.
      const bool legacy = ++n % 3 == 0;
      sql += fmt::format(
          "INSERT INTO returns (original_sale_id, product_barcode, product_name, quantity, refund_amount, "
          "refund_amount_cents, status, completed_at, updated_at, created_at) VALUES ({}, '{}', '{}', {}, {}, {}, "
          "'{}', '{}', '{}', '{}');",
          r.sale_id ? std::to_string(*r.sale_id) : "NULL", r.barcode, r.barcode,
          r.quantity ? std::to_string(*r.quantity) : "NULL", r.refund_cents / 100.0,
          legacy ? "NULL" : std::to_string(r.refund_cents), r.status, r.completed_at, r.updated_at, r.created_at);
    }
    return sql + "COMMIT;";
  }

  // ------------------------------------------------------------ by hand
  // Windows are [from, to) over "YYYY-MM-DD HH:MM:SS" texts.

  static bool within(const std::string& t, const std::string& from, const std::string& to) {
    return t >= from && t < to;
  }

  std::map<std::string, DayFigures> daily(const std::string& from, const std::string& to) const {
    std::map<std::string, DayFigures> days;
    for (const auto& s : sales_) {
      if (!s.paid || !within(s.timestamp, from, to)) continue;
      auto& d = days[day_of(s.timestamp)];
      d.revenue_cents += s.total_cents();
      d.transactions += 1;
      d.items += s.items_count;
    }
    for (const auto& r : returns_) {
      if (!r.counted() || !within(r.effective(), from, to)) continue;
      auto& d = days[day_of(r.effective())];
      d.revenue_cents -= r.refund_cents;
      d.items -= r.quantity.value_or(0);
    }
    std::erase_if(days, [](const auto& entry) { return entry.second == DayFigures{}; });
    return days;
  }

  // Keyed by hour, or by weekday * 100 + hour.
  std::map<int, DayFigures> hourly(const std::string& from, const std::string& to, bool by_weekday) const {
    const auto key = [&](const std::string& t) { return (by_weekday ? weekday_of(t) * 100 : 0) + hour_of(t); };
    std::map<int, DayFigures> hours;
    for (const auto& s : sales_) {
      if (!s.paid || !within(s.timestamp, from, to)) continue;
      auto& h = hours[key(s.timestamp)];
      h.revenue_cents += s.total_cents();
      h.transactions += 1;
    }
    for (const auto& r : returns_) {
      if (r.counted() && within(r.effective(), from, to)) hours[key(r.effective())].revenue_cents -= r.refund_cents;
    }
    std::erase_if(hours, [](const auto& e) { return e.second.revenue_cents == 0 && e.second.transactions == 0; });
    return hours;
  }

  DayFigures totals(const std::string& from, const std::string& to) const {
    DayFigures all;
    for (const auto& [day, d] : daily(from, to)) {
      all.revenue_cents += d.revenue_cents;
      all.transactions += d.transactions;
      all.items += d.items;
    }
    return all;
  }

  std::int64_t line_cost(const ShopLine& line) const {
    if (line.cost_at_sale) return *line.cost_at_sale;
    const auto* p = product(line.product_id);
    return p ? p->cost() : 0;
  }

  ProfitFigures profit(const std::string& from, const std::string& to) const {
    ProfitFigures f;
    std::map<std::int64_t, bool> with, without;
    for (const auto& s : sales_) {
      if (!s.paid || !within(s.timestamp, from, to)) continue;
      f.sales += 1;
      for (const auto& l : s.lines) {
        if (l.voided) continue;
        const std::int64_t share =
            s.subtotal_cents > 0
                ? std::llround(static_cast<double>(l.subtotal_cents * s.discount_cents) / s.subtotal_cents)
                : 0;
        const std::int64_t net = std::max<std::int64_t>(0, l.subtotal_cents - share);
        const std::int64_t cost = line_cost(l);
        f.revenue += net;
        if (cost > 0) {
          f.with_cost += net;
          f.profit += net - l.quantity * cost;
          with[l.product_id] = true;
        } else {
          f.without_cost += net;
          without[l.product_id] = true;
        }
      }
    }
    for (const auto& r : returns_) {
      if (!r.counted() || !within(r.effective(), from, to)) continue;
      const std::int64_t cost = return_unit_cost(r);
      f.revenue -= r.refund_cents;
      if (cost > 0) {
        f.with_cost -= r.refund_cents;
        f.profit -= std::max<std::int64_t>(0, r.refund_cents - cost * r.quantity.value_or(0));
      } else {
        f.without_cost -= r.refund_cents;
      }
    }
    f.products_with_cost = static_cast<std::int64_t>(with.size());
    f.products_without_cost = static_cast<std::int64_t>(without.size());
    return f;
  }

 private:
  const ShopProduct* product(std::int64_t id) const {
    for (const auto& p : products_)
      if (p.id == id) return &p;
    return nullptr;
  }

  // The highest cost among the sale's non-voided lines of that barcode, else
  // the catalogue's current cost, else 0.
  std::int64_t return_unit_cost(const ShopReturn& r) const {
    std::optional<std::int64_t> best;
    for (const auto& s : sales_) {
      if (!r.sale_id || s.id != *r.sale_id) continue;
      for (const auto& l : s.lines)
        if (!l.voided && l.barcode == r.barcode) best = std::max(best.value_or(INT64_MIN), line_cost(l));
    }
    if (best) return *best;
    for (const auto& p : products_)
      if (p.barcode == r.barcode) return p.cost();
    return 0;
  }

  std::vector<ShopProduct> products_;
  std::vector<ShopSale> sales_;
  std::vector<ShopReturn> returns_;
};

}  // namespace pos::test
