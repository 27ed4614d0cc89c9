#include "catalog/product_filter.hpp"

#include <array>
#include <utility>

#include "db/value_helpers.hpp"

namespace pos::catalog {
namespace {

struct KeywordCondition {
  std::string_view keyword;
  std::string_view condition;
};

constexpr std::array kStockFilters{
    KeywordCondition{"in_stock", POS_STOCK_IN_STOCK_SQL},
    KeywordCondition{"healthy", POS_STOCK_IN_STOCK_SQL},
    KeywordCondition{"low", POS_STOCK_LOW_SQL},
    KeywordCondition{"low_stock", POS_STOCK_LOW_OR_CRITICAL_SQL},
    KeywordCondition{"critical", POS_STOCK_CRITICAL_SQL},
    KeywordCondition{"out_of_stock", POS_STOCK_OUT_SQL},
};

constexpr std::array kBarcodeStates{
    KeywordCondition{"with_barcode", POS_HAS_BARCODE_SQL},
    KeywordCondition{"without_barcode", POS_NO_BARCODE_SQL},
};

constexpr std::array kProfileFilters{
    KeywordCondition{"used", "LOWER(COALESCE(condition, '')) IN ('used', 'refurbished')"},
    KeywordCondition{"branded", "TRIM(COALESCE(brand, '')) != ''"},
    KeywordCondition{"no_brand", "TRIM(COALESCE(brand, '')) = ''"},
    // Past dates match too: an expired product is the most urgent one. Empty
    // or unreadable dates turn into NULL and never match.
    KeywordCondition{"expiring",
                     "(date(NULLIF(expiry_date, '')) <= date('now', '+7 day') OR EXISTS (SELECT 1 FROM "
                     "product_batches pb WHERE pb.product_barcode = products.barcode AND "
                     "date(NULLIF(pb.expiry_date, '')) <= date('now', '+7 day')))"},
    KeywordCondition{"warranty", "COALESCE(warranty_months, 0) > 0"},
    KeywordCondition{"weighted", "TRIM(COALESCE(unit, '')) != '' AND LOWER(unit) != 'piece'"},
    KeywordCondition{"bulk_pack", "LOWER(COALESCE(unit, '')) IN ('pack', 'box', 'dozen')"},
    KeywordCondition{"low_stock", POS_STOCK_LOW_OR_CRITICAL_SQL},
    KeywordCondition{"prep_ready", "COALESCE(prep_time, 0) > 0"},
    KeywordCondition{"no_barcode", POS_NO_BARCODE_SQL},
    KeywordCondition{"no_nutrition", "COALESCE(calories, 0) = 0 AND TRIM(COALESCE(allergens, '')) = ''"},
    KeywordCondition{"allergen_flagged", "TRIM(COALESCE(allergens, '')) != ''"},
};

// The trimmed value, or none when absent or blank.
std::optional<std::string_view> trimmed(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  auto text = db::trim_unicode(*value);
  if (text.empty()) return std::nullopt;
  return text;
}

std::string placeholder(std::size_t number) { return "?" + std::to_string(number); }

// Appends a condition whose placeholders carry the next number and binds `value` to it.
void add_bound(SqlConditions& out, std::string condition, std::string value) {
  out.conditions.push_back(std::move(condition));
  out.params.push_back(std::move(value));
  ++out.next_number;
}

void add_equals(SqlConditions& out, std::string_view column, const std::optional<std::string>& value) {
  if (auto text = trimmed(value)) add_bound(out, std::string(column) + " = " + placeholder(out.next_number), std::string(*text));
}

template <std::size_t N>
void add_keyword(SqlConditions& out, const std::array<KeywordCondition, N>& table,
                 const std::optional<std::string>& value) {
  auto text = trimmed(value);
  if (!text) return;
  for (const auto& entry : table)
    if (entry.keyword == *text) {
      out.conditions.emplace_back(entry.condition);
      return;
    }
}

}  // namespace

std::string SqlConditions::where_clause() const {
  if (conditions.empty()) return "1=1";
  std::string clause;
  for (const auto& condition : conditions) {
    if (!clause.empty()) clause += " AND ";
    clause += condition;
  }
  return clause;
}

std::vector<db::Param> SqlConditions::bindable() const { return {params.begin(), params.end()}; }

void build_product_filter_sql(SqlConditions& out, const ProductFilters& filters) {
  if (auto search = trimmed(filters.search)) {
    // Percent and underscore in the text keep their LIKE meaning on purpose:
    // shop staff use them as wildcards.
    const auto n = placeholder(out.next_number);
    add_bound(out, "(name LIKE " + n + " OR barcode LIKE " + n + ")", "%" + std::string(*search) + "%");
  }
  add_equals(out, "category", filters.category);
  add_keyword(out, kStockFilters, filters.stock_filter);
  add_keyword(out, kBarcodeStates, filters.barcode_state);
  add_keyword(out, kProfileFilters, filters.profile_filter);
  add_equals(out, "season", filters.season);
  add_equals(out, "gender", filters.gender);
  add_equals(out, "collection", filters.collection);
}

std::string normalize_timestamp_text(std::string_view text) {
  std::string out(db::trim_unicode(text));
  if (out.size() >= 11 && out[10] == 'T') out[10] = ' ';
  if (!out.empty() && (out.back() == 'Z' || out.back() == 'z')) out.pop_back();
  if (auto point = out.find('.'); point != std::string::npos) out.erase(point);
  return out;
}

void append_timestamp_bounds(SqlConditions& out, const std::optional<std::string>& start,
                             const std::optional<std::string>& end) {
  if (trimmed(start)) add_bound(out, "timestamp >= " + placeholder(out.next_number), normalize_timestamp_text(*start));
  if (trimmed(end)) add_bound(out, "timestamp < " + placeholder(out.next_number), normalize_timestamp_text(*end));
}

}  // namespace pos::catalog
