// Stock leaves with the sale. Every check and every decrement compares
// against stock minus reserved (layaway) units, and the decrements are
// conditional updates whose changed-row count decides; the reads after a
// refused update only choose the message.
#include "checkout/stock_stages.hpp"

#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "purchasing/sale_cost_layers.hpp"

namespace pos::checkout {
namespace {

constexpr std::string_view kProductType = "SELECT product_type FROM products WHERE id = ?1";
constexpr std::string_view kVariantAvailability =
    "SELECT stock_quantity, COALESCE(reserved_quantity, 0)\n"
    "FROM product_variants\n"
    "WHERE id = ?1\n"
    "AND is_active = 1\n"
    "AND product_barcode = (SELECT barcode FROM products WHERE id = ?2)";
constexpr std::string_view kProductAvailability =
    "SELECT stock_quantity, COALESCE(reserved_qty, 0) FROM products WHERE id = ?1";
constexpr std::string_view kTakeVariantStock =
    "UPDATE product_variants\n"
    "SET stock_quantity = stock_quantity - ?1\n"
    "WHERE id = ?2\n"
    "AND is_active = 1\n"
    "AND product_barcode = (SELECT barcode FROM products WHERE id = ?3)\n"
    "AND (stock_quantity - COALESCE(reserved_quantity, 0)) >= ?1";
constexpr std::string_view kVariantStock =
    "SELECT stock_quantity, COALESCE(reserved_quantity, 0) FROM product_variants WHERE id = ?1";
constexpr std::string_view kNextVoucherCode =
    "SELECT id FROM voucher_codes WHERE product_id = ?1 AND status = 'available' ORDER BY id ASC LIMIT 1";
constexpr std::string_view kSellVoucherCode =
    "UPDATE voucher_codes\n"
    "SET status = 'sold', sold_sale_id = ?1, sold_sale_item_id = ?2, sold_at = datetime('now'), sold_by = ?3\n"
    "WHERE id = ?4 AND status = 'available'";
constexpr std::string_view kTakeProductStock =
    "UPDATE products\n"
    "SET stock_quantity = stock_quantity - ?1\n"
    "WHERE id = ?2 AND (stock_quantity - COALESCE(reserved_qty, 0)) >= ?1";
constexpr std::string_view kLineCost = "SELECT COALESCE(cost_price_cents_at_sale,0) FROM sale_items WHERE id=?1";

enum class ProductKind { Goods, Service, PrepaidVoucher };

std::unexpected<Error> refusal(const std::string& message) {
  return std::unexpected(db::invalid_parameter_error(message));
}

std::string quoted(const std::string& name) { return "'" + name + "'"; }

// A product that is gone, or has no type, sells as ordinary goods.
Result<ProductKind> product_kind(db::Connection& connection, std::int64_t product_id) {
  const auto type = TRY(db::query_optional_row(connection, kProductType, {product_id},
                                               [](const db::Row& row) { return row.get_optional_text(0); }));
  if (type && *type == std::optional<std::string>("service")) return ProductKind::Service;
  if (type && *type == std::optional<std::string>("prepaid_voucher")) return ProductKind::PrepaidVoucher;
  return ProductKind::Goods;
}

struct Stock {
  std::int64_t on_hand = 0;
  std::int64_t reserved = 0;
  std::int64_t available() const { return on_hand - reserved; }
};

// A variant's count may be NULL on rows of older releases: none on hand.
Result<Stock> read_stock(const db::Row& row) {
  return Stock{TRY(row.get_optional_int64(0)).value_or(0), TRY(row.get_int64(1))};
}

Result<void> check_line_availability(db::Connection& connection, const SaleItem& line) {
  const std::string name = quoted(line.product_name);
  const std::string need = std::to_string(line.quantity);
  if (line.variant_id) {
    const auto stock = db::query_row(connection, kVariantAvailability, {*line.variant_id, line.product_id}, read_stock);
    if (!stock) return refusal("Variant " + name + " not found in inventory");
    if (stock->available() < line.quantity)
      return refusal("Insufficient variant stock for " + name + ": " + std::to_string(stock->on_hand) +
                     " in stock, " + std::to_string(stock->reserved) + " reserved, " +
                     std::to_string(stock->available()) + " available — need " + need);
    return {};
  }
  const auto stock = db::query_row(connection, kProductAvailability, {line.product_id}, read_stock);
  if (!stock) return refusal("Product " + name + " not found in inventory");
  if (stock->available() < line.quantity)
    return refusal("Insufficient stock for " + name + ": " + std::to_string(stock->on_hand) + " in stock, " +
                   std::to_string(stock->reserved) + " reserved, " + std::to_string(stock->available()) +
                   " available — need " + need);
  return {};
}

// One code per unit, lowest id first. A code taken meanwhile is skipped
// without counting.
Result<void> sell_voucher_codes(db::Connection& connection, const SaleRequest& request, const SaleItem& line,
                                std::int64_t sale_id, std::int64_t line_id) {
  std::int32_t allocated = 0;
  while (allocated < line.quantity) {
    const auto code = TRY(db::query_optional_row(connection, kNextVoucherCode, {line.product_id}, db::read_int64));
    if (!code)
      return refusal("Out of voucher codes for " + quoted(line.product_name) + ": only " +
                     std::to_string(allocated) + " of " + std::to_string(line.quantity) +
                     " units could be allocated");
    if (TRY(db::conn_execute(connection, kSellVoucherCode, {sale_id, line_id, request.cashier_id, *code})) == 1)
      ++allocated;
  }
  return {};
}

Result<void> take_goods_stock(db::Connection& connection, const SaleItem& line) {
  if (TRY(db::conn_execute(connection, kTakeProductStock, {line.quantity, line.product_id})) == 1) return {};
  const Stock stock = db::query_row(connection, kProductAvailability, {line.product_id}, read_stock).value_or(Stock{});
  const std::string name = quoted(line.product_name);
  if (stock.reserved < 1) return refusal("Insufficient stock or missing product for " + name);
  return refusal("Insufficient available stock for " + name + ": " + std::to_string(stock.on_hand) + " total, " +
                 std::to_string(stock.reserved) + " reserved (layaway), " + std::to_string(stock.available()) +
                 " available — need " + std::to_string(line.quantity));
}

}  // namespace

Result<void> check_stock_availability(db::Connection& connection, const std::vector<SaleItem>& lines) {
  for (const auto& line : lines) {
    if (TRY(product_kind(connection, line.product_id)) != ProductKind::Goods) continue;
    TRY(check_line_availability(connection, line));
  }
  return {};
}

Result<void> take_variant_stock(db::Connection& connection, const SaleItem& line) {
  if (!line.variant_id) return {};
  const std::int64_t variant_id = *line.variant_id;
  if (TRY(db::conn_execute(connection, kTakeVariantStock, {line.quantity, variant_id, line.product_id})) == 1)
    return {};
  const auto stock = TRY(db::query_optional_row(connection, kVariantStock, {variant_id}, read_stock));
  if (stock && stock->available() < line.quantity)
    return refusal("Insufficient variant stock for " + quoted(line.product_name) + ": " +
                   std::to_string(stock->available()) + " available — need " + std::to_string(line.quantity));
  return refusal("Variant " + std::to_string(variant_id) + " not found or stock error for " +
                 quoted(line.product_name));
}

Result<bool> take_product_stock(db::Connection& connection, const SaleRequest& request, const SaleItem& line,
                                std::int64_t sale_id, std::int64_t line_id) {
  switch (TRY(product_kind(connection, line.product_id))) {
    case ProductKind::Service:
      return false;
    case ProductKind::PrepaidVoucher:
      TRY(sell_voucher_codes(connection, request, line, sale_id, line_id));
      return false;
    case ProductKind::Goods:
      break;
  }
  // A variant line took its units from the variant; the product's own count stays.
  if (!line.variant_id) TRY(take_goods_stock(connection, line));
  return true;
}

Result<void> consume_line_cost_layers(db::Connection& connection, const SaleItem& line, std::int64_t line_id) {
  const std::int64_t frozen_cost = TRY(db::query_row(connection, kLineCost, {line_id}, db::read_int64));
  return purchasing::consume_fifo_cost_layers(connection, line_id, line.barcode, line.quantity, frozen_cost);
}

}  // namespace pos::checkout
