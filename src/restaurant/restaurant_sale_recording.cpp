#include "restaurant/restaurant_sale_recording.hpp"

#include <fmt/format.h>

#include "base/log.hpp"
#include "checkout/cents.hpp"
#include "checkout/tender_stages.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "restaurant/restaurant_sale_tax.hpp"
#include "restaurant/table_settlement_store.hpp"

namespace pos::restaurant {
namespace {

Result<void> check_amounts(const checkout::SaleRequest& p) {
  TRY(checkout::validate_optional_amount(p.discount_amount, "discount amount"));
  TRY(checkout::validate_optional_amount(p.tax_amount, "tax amount"));
  TRY(checkout::validate_optional_amount(p.tip_amount, "tip amount"));
  TRY(checkout::validate_optional_amount(p.amount_received, "amount received"));
  TRY(checkout::validate_optional_amount(p.change_given, "change given"));
  TRY(checkout::validate_optional_amount(p.subtotal, "subtotal"));
  TRY(checkout::validate_optional_amount(p.applied_gift_card_amount, "applied gift card amount"));
  return {};
}

std::string debug_text(const std::optional<std::string>& text) {
  return text ? fmt::format("Some(\"{}\")", *text) : std::string("None");
}

void log_settlement(const RestaurantSaleRequest& request, const RestaurantSettlement& settled) {
  const auto logger = log::target("app_lib::database");
  if (request.table_number)
    logger->info("Settled {} orders for table {}: combined total {}", settled.sales_settled, *request.table_number,
                 settled.total);
  else
    logger->info("Restaurant order #{} settled: total {}, method: {}", settled.sale_id, settled.total,
                 debug_text(request.payment.payment_method));
}

}  // namespace

Result<std::int64_t> record_restaurant_sale(db::Database& db, const RestaurantSaleRequest& request,
                                            const checkout::BeforeSaleCommit& before_commit) {
  auto guard = TRY(db.conn());
  auto& c = *guard;
  const auto today = TRY(db::query_row(c, "SELECT date('now', 'localtime')", {}, db::read_text));
  TRY(check_amounts(request.payment));
  const CheckedSettlement settlement{request, checkout::cents_or_zero(request.payment.tip_amount),
                                     checkout::cents_or_zero(request.payment.applied_gift_card_amount)};
  TRY(check_restaurant_sale_tax(c, request, today));

  auto tx = TRY(db::Transaction::immediate(c));
  const auto settled = TRY(apply_restaurant_settlement(c, settlement));
  if (before_commit) TRY(before_commit(c, settled.sale_id));
  TRY(tx.commit());
  log_settlement(request, settled);
  return settled.sale_id;
}

}  // namespace pos::restaurant
