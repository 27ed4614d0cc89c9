// The read side of the sales history: every paid sale, the newest few, a
// filtered page with its count and totals, the lines of one sale and its tax
// snapshot. Only sales whose `payment_status` is 'paid' are ever listed or
// counted; open restaurant tabs never are. Each operation takes the connection
// once for all its statements, so a page and its count see the same data, and
// writes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "checkout/sale_item.hpp"
#include "checkout/tax_snapshot.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "sales/sale_record.hpp"

namespace pos::sales {

// What a history page and its totals select, applied in this order:
// timestamp at or after `date_from`, strictly before `date_to` (both
// normalised to the stored "YYYY-MM-DD HH:MM:SS" form, compared as texts; a
// blank bound is no bound), `search` anywhere in the sale's id, device, total
// or timestamp or in a line's barcode, name, IMEI or serial (SQLite LIKE
// "%search%", so "%" and "_" act as wildcards; an empty search is none), and
// the cashier.
struct SalesFilter {
  std::optional<std::string> date_from = std::nullopt;
  std::optional<std::string> date_to = std::nullopt;
  std::optional<std::string> search = std::nullopt;
  std::optional<std::int64_t> cashier_id = std::nullopt;
};

// Newest first unless `sort_dir` is exactly "asc". Sales with the same
// timestamp come by id in the same direction, so paging never repeats or
// skips one. A negative limit means no limit, a negative offset 0.
Result<SalesPage> db_get_sales_page(db::Database& db, std::int64_t offset, std::int64_t limit,
                                    const SalesFilter& filter, std::string_view sort_dir);

// Count, revenue and items of exactly the sales the page would page through.
Result<SalesTotals> db_get_sales_page_stats(db::Database& db, const SalesFilter& filter);

// Every paid sale, newest first.
Result<std::vector<SaleRecord>> db_get_all_sales(db::Database& db);
Result<std::vector<SaleRecord>> db_get_all_sales(db::Connection& connection);

// The `count` newest paid sales (a negative count: all).
Result<std::vector<SaleRecord>> db_get_all_sales_full(db::Database& db, std::int64_t count);

// The lines of one sale, by line id, each with its variant's size and colour
// and, for a handset line, the handset's device status ("clear" when unknown).
// An unknown sale has no lines.
Result<std::vector<checkout::SaleItem>> db_get_sale_items(db::Database& db, std::int64_t sale_id);
Result<std::vector<checkout::SaleItem>> db_get_sale_items(db::Connection& connection, std::int64_t sale_id);

// The tax snapshot frozen with the sale, lines in the order they were
// written; none when the sale has no tax summary (lines alone are ignored).
Result<std::optional<checkout::SaleTaxSnapshot>> db_get_sale_tax_snapshot(db::Database& db, std::int64_t sale_id);

}  // namespace pos::sales
