// Sales as the history hands them out: one sale as every sales list shows it,
// a page of them with its count, the totals of a filter, and the short form a
// purchase history lists. Amounts are reals in currency units (the stored
// cents divided by 100); the writers put every key in declaration order, an
// absent value or a non-finite real as null.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"

namespace pos::sales {

struct SaleRecord {
  std::optional<std::int64_t> id;
  std::string timestamp;
  std::string device_id;
  double total_amount = 0.0;
  std::int32_t items_count = 0;
  std::optional<std::string> payment_method;
  std::optional<double> discount_amount;
  std::optional<std::string> discount_type;
  std::optional<double> tax_amount;
  std::optional<double> included_tax_amount;  // from the sale's tax summary
  std::optional<double> amount_received;
  std::optional<double> change_given;
  std::optional<double> subtotal;
  std::optional<double> tip_amount;
  std::optional<std::string> customer_id;  // the customer's public text id
  std::optional<std::string> customer_name;
  std::optional<std::int64_t> supplier_id;
  std::optional<std::string> supplier_name;

  friend bool operator==(const SaleRecord&, const SaleRecord&) = default;
};
POS_RECORD(SaleRecord, "SaleRecord",
           field("id", &SaleRecord::id, optional),
           field("timestamp", &SaleRecord::timestamp, required),
           field("device_id", &SaleRecord::device_id, required),
           field("total_amount", &SaleRecord::total_amount, required),
           field("items_count", &SaleRecord::items_count, required),
           field("payment_method", &SaleRecord::payment_method, optional),
           field("discount_amount", &SaleRecord::discount_amount, optional),
           field("discount_type", &SaleRecord::discount_type, optional),
           field("tax_amount", &SaleRecord::tax_amount, optional),
           field("included_tax_amount", &SaleRecord::included_tax_amount, optional),
           field("amount_received", &SaleRecord::amount_received, optional),
           field("change_given", &SaleRecord::change_given, optional),
           field("subtotal", &SaleRecord::subtotal, optional),
           field("tip_amount", &SaleRecord::tip_amount, optional),
           field("customer_id", &SaleRecord::customer_id, optional),
           field("customer_name", &SaleRecord::customer_name, optional),
           field("supplier_id", &SaleRecord::supplier_id, optional),
           field("supplier_name", &SaleRecord::supplier_name, optional));

// One page of the history and the number of sales the filter matches over
// all pages.
struct SalesPage {
  std::vector<SaleRecord> sales;
  std::int64_t total = 0;

  friend bool operator==(const SalesPage&, const SalesPage&) = default;
};
POS_RECORD(SalesPage, "SalesPage",
           field("sales", &SalesPage::sales, required),
           field("total", &SalesPage::total, required));

// Count, revenue and items of a set of sales.
struct SalesTotals {
  std::int64_t total_sales = 0;
  double total_revenue = 0.0;
  std::int64_t total_items = 0;

  friend bool operator==(const SalesTotals&, const SalesTotals&) = default;
};
POS_RECORD(SalesTotals, "SalesTotals",
           field("total_sales", &SalesTotals::total_sales, required),
           field("total_revenue", &SalesTotals::total_revenue, required),
           field("total_items", &SalesTotals::total_items, required));

// A line of a sale in a purchase history.
struct SaleLineBrief {
  std::string product_name;
  std::int32_t quantity = 0;
  double unit_price = 0.0;
  double subtotal = 0.0;

  friend bool operator==(const SaleLineBrief&, const SaleLineBrief&) = default;
};
POS_RECORD(SaleLineBrief, "SaleLineBrief",
           field("product_name", &SaleLineBrief::product_name, required),
           field("quantity", &SaleLineBrief::quantity, required),
           field("unit_price", &SaleLineBrief::unit_price, required),
           field("subtotal", &SaleLineBrief::subtotal, required));

// A paid sale in a customer's or supplier's purchase history; `items` is
// always written, as [] for a sale without lines.
struct SaleBrief {
  std::int64_t sale_id = 0;
  std::string timestamp;
  double total_amount = 0.0;
  std::int32_t items_count = 0;
  std::optional<std::string> payment_method;
  std::optional<double> discount_amount;
  std::vector<SaleLineBrief> items;

  friend bool operator==(const SaleBrief&, const SaleBrief&) = default;
};
POS_RECORD(SaleBrief, "SaleBrief",
           field("sale_id", &SaleBrief::sale_id, required),
           field("timestamp", &SaleBrief::timestamp, required),
           field("total_amount", &SaleBrief::total_amount, required),
           field("items_count", &SaleBrief::items_count, required),
           field("payment_method", &SaleBrief::payment_method, optional),
           field("discount_amount", &SaleBrief::discount_amount, optional),
           field("items", &SaleBrief::items, default_value));

}  // namespace pos::sales
