#include "checkout/sale_transaction.hpp"
#include "checkout/cents.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "base/log.hpp"
#include "checkout/pharmacy_stages.hpp"
#include "checkout/phone_stages.hpp"
#include "checkout/post_commit_jobs.hpp"
#include "checkout/sale_amounts.hpp"
#include "checkout/sale_store.hpp"
#include "checkout/stock_stages.hpp"
#include "checkout/tax_stages.hpp"
#include "checkout/tender_stages.hpp"
#include "customers/customer_sale_effects.hpp"
#include "db/db_error.hpp"
#include "db/row_reading.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"
#include "history/sale_rewind.hpp"
#include "history/sale_video.hpp"
#include "phone/deals/phone_deal_create.hpp"

namespace pos::checkout {
namespace {

std::unexpected<Error> refuse(std::string_view message) {
  return std::unexpected(db::invalid_parameter_error(message));
}

bool has_request_id(const SaleRequest& request) { return request.request_id && !request.request_id->empty(); }

// Phase A: what can be refused before the transaction. Each read takes the
// connection and gives it back.
Result<ProductClasses> check_before_transaction(db::Database& db, const SaleRequest& request) {
  if (request.items.empty()) return refuse("Sale must contain at least one item");
  for (const auto& line : request.items) {
    if (line.quantity < 1)
      return refuse(fmt::format("Invalid quantity {} for product '{}'", line.quantity, line.product_name));
    if (line.unit_price < 0) return refuse(fmt::format("Negative unit price for product '{}'", line.product_name));
  }
  const auto classes = TRY(read_product_classes(db, request.items));
  TRY(check_pharmacist_gate(db, request, classes));
  TRY(check_controlled_entries(db, request, classes));
  if (request.patient_id) {
    auto guard = TRY(db.conn());
    const auto patient = TRY(db::query_optional_row(*guard, "SELECT id FROM patients WHERE id = ?1 AND is_deleted = 0",
                                                    {*request.patient_id}, db::read_int64));
    if (!patient) return refuse("Patient not found");
  }
  TRY(validate_optional_amount(request.discount_amount, "discount amount"));
  TRY(validate_optional_amount(request.tax_amount, "tax amount"));
  TRY(validate_optional_amount(request.tip_amount, "tip amount"));
  TRY(validate_optional_amount(request.amount_received, "amount received"));
  TRY(validate_optional_amount(request.change_given, "change given"));
  TRY(validate_optional_amount(request.subtotal, "subtotal"));
  TRY(validate_optional_amount(request.applied_gift_card_amount, "applied gift card amount"));
  TRY(validate_optional_amount(request.trade_in_amount, "trade-in amount"));
  return classes;
}

// The trade-in deal created with the sale, its notes naming the sale, on the
// sale's transaction; the actor is the signed-in user the command put on the
// request, never a name from the sale.
Result<void> write_trade_in_deal(db::Connection& connection, const SaleRequest& request, std::int64_t sale_id) {
  const auto key = std::string(db::trim_unicode(request.phone_exchange_deal_idempotency_key.value_or("")));
  if (key.empty()) return refuse("phone_exchange_deal_idempotency_key is required when phone_exchange_deal is set");
  const auto deal = deal_with_sale_reference(*request.phone_exchange_deal, sale_id);
  TRY(phone::create_phone_deal_in_sale(connection, deal, key, request.phone_exchange_deal_actor_user_id.value_or(0),
                                       request.phone_exchange_deal_actor_name.value_or("")));
  return {};
}

// Several tenders: the method is "split", received and change are the sums
// of the tenders' cents.
SettledPayment settle_split_payment(const std::vector<ValidatedSplit>& splits) {
  std::int64_t received = 0;
  std::int64_t change = 0;
  for (const auto& split : splits) {
    received += split.amount_received_cents;
    change += split.change_given_cents;
  }
  return SettledPayment{"split", db::cents_to_amount(received), received, db::cents_to_amount(change), change};
}

struct Recorded {
  std::int64_t sale_id = 0;
  bool created = false;
  SaleFigures figures;
  std::string method;
};

// The split tenders as sent, for the fiscal charge: none without splits, an
// empty list for an empty one.
std::optional<std::vector<FiscalChargeTender>> fiscal_tenders(const SaleRequest& request) {
  if (!request.split_payments) return std::nullopt;
  std::vector<FiscalChargeTender> tenders;
  for (const auto& split : *request.split_payments)
    tenders.push_back({split.method, db::amount_to_cents(split.amount)});
  return tenders;
}

// Phase B: one immediate transaction from the first read to the commit.
Result<Recorded> record_in_transaction(db::Database& db, const SaleRequest& request, const ProductClasses& classes,
                                       const BeforeSaleCommit& before_commit) {
  auto guard = TRY(db.conn());
  auto& c = *guard;
  auto tx = TRY(db::Transaction::immediate(c));
  const auto today = TRY(db::query_row(c, "SELECT date('now', 'localtime')", {}, db::read_text));
  TRY(check_sale_tax(c, request, today, fiscal_tenders(request)));
  if (has_request_id(request)) {
    if (const auto existing = TRY(find_sale_by_request_id(c, *request.request_id))) {
      TRY(tx.commit());
      return Recorded{*existing, false, {}, {}};
    }
  }

  SaleFigures f;
  f.subtotal_cents = TRY(check_sale_line_amounts(c, request.items));
  if (request.subtotal) {
    const auto given = db::amount_to_cents(*request.subtotal);
    if (given != f.subtotal_cents)
      return refuse(fmt::format("Sale subtotal mismatch: expected {}, got {}", shortest_amount_text(f.subtotal_cents),
                                shortest_amount_text(given)));
  }
  f.discount_cents = cents_or_zero(request.discount_amount);
  if (f.subtotal_cents < f.discount_cents) return refuse("Discount cannot exceed subtotal");
  TRY(check_snapshot_against_subtotal(request, f.discount_cents, f.subtotal_cents));
  f.tax_cents = cents_or_zero(request.tax_amount);
  f.tip_cents = cents_or_zero(request.tip_amount);
  f.total_cents = f.subtotal_cents - f.discount_cents + f.tax_cents + f.tip_cents;
  f.coverage_cents = request.mutuelle_id ? insurer_coverage_cents(request.items, f.total_cents) : 0;
  f.copay_cents = std::max<std::int64_t>(f.total_cents - f.coverage_cents, 0);
  const auto amount_due = request.mutuelle_id ? f.copay_cents : f.total_cents;
  const auto gift_cents = cents_or_zero(request.applied_gift_card_amount);
  f.trade_in_cents = cents_or_zero(request.trade_in_amount);
  if (amount_due < gift_cents + f.trade_in_cents)
    return refuse("Gift card and trade-in together cannot exceed the customer amount due");
  const auto remaining = std::max<std::int64_t>(amount_due - gift_cents - f.trade_in_cents, 0);

  // An empty list of split tenders counts as none: the single method settles.
  std::vector<ValidatedSplit> splits;
  if (request.split_payments) splits = TRY(validate_split_payments(*request.split_payments, remaining));
  SettledPayment payment;
  if (!splits.empty()) {
    payment = settle_split_payment(splits);
  } else {
    payment = TRY(validate_payment_and_change(request.payment_method, request.amount_received, request.change_given,
                                              remaining));
  }
  for (const auto& line : request.items) f.items_count += line.quantity;

  TRY(check_stock_availability(c, request.items));
  TRY(check_imei_gate(c, request.items));
  const auto sale_id = TRY(insert_sale_row(c, request, f, payment));
  if (request.tax_snapshot) TRY(write_tax_snapshot(c, *request.tax_snapshot, sale_id));
  if (request.customer_id && !db::trim_unicode(*request.customer_id).empty()) {
    const auto actor_id = request.phone_exchange_deal_actor_user_id ? request.phone_exchange_deal_actor_user_id
                                                                    : request.cashier_id;
    const auto actor_name = request.phone_exchange_deal_actor_name.value_or("Cashier");
    TRY(customers::apply_customer_sale_effects(c, sale_id, *request.customer_id, f.total_cents, actor_id, actor_name));
  }
  TRY(history::bookmark_sale_video(c, sale_id, request.device_id));
  for (const auto& line : request.items) {
    TRY(check_registration_gate(c, line));
    const auto line_id = TRY(insert_sale_line(c, sale_id, line));
    if (line.variant_id) TRY(take_variant_stock(c, line));
    TRY(record_line_identifiers(c, request, line, sale_id, line_id));
    if (!TRY(take_product_stock(c, request, line, sale_id, line_id))) continue;
    TRY(close_phone_cycle(c, request, line, sale_id, line_id));
    TRY(consume_line_cost_layers(c, line, line_id));
  }
  TRY(record_sold_electronics_and_lifecycle(c, request, sale_id));
  TRY(apply_stored_value_tenders(c, request, sale_id, payment.method, amount_due, splits, gift_cents,
                                 f.trade_in_cents));
  if (!splits.empty()) TRY(replace_sale_payment_splits(c, sale_id, splits));
  TRY(apply_batch_decrements(c, request));
  if (request.controlled_substance_entries) TRY(write_controlled_substance_log(c, request, sale_id));
  if (request.prescription_refills) TRY(apply_prescription_refills(c, request, classes, today));
  for (const auto& job : request.post_commit_jobs) TRY(enqueue_post_commit_job(c, sale_id, job));
  if (request.phone_exchange_deal) TRY(write_trade_in_deal(c, request, sale_id));
  TRY(history::inspect_sale_for_rewind(c, sale_id));
  if (before_commit) TRY(before_commit(c, sale_id));
  TRY(tx.commit());
  return Recorded{sale_id, true, f, payment.method};
}

}  // namespace

Result<std::int64_t> record_sale(db::Database& db, const SaleRequest& request, const BeforeSaleCommit& before_commit) {
  if (has_request_id(request)) {
    auto guard = TRY(db.conn());
    if (const auto existing = TRY(find_sale_by_request_id(*guard, *request.request_id))) return *existing;
  }
  const auto classes = TRY(check_before_transaction(db, request));
  const auto recorded = TRY(record_in_transaction(db, request, classes, before_commit));
  if (recorded.created) {
    const auto logger = log::target("app_lib::database");
    if (logger->should_log(spdlog::level::info))
      logger->info("Sale created: {} items, total {:.2f}, payment: {}, discount: {:.2f}, tax: {:.2f}, tip: {:.2f}",
                   recorded.figures.items_count, db::cents_to_amount(recorded.figures.total_cents), recorded.method,
                   request.discount_amount.value_or(0.0), request.tax_amount.value_or(0.0),
                   request.tip_amount.value_or(0.0));
  }
  return recorded.sale_id;
}

Result<std::int64_t> record_simple_sale(db::Database& db, std::string device_id, std::vector<SaleItem> lines,
                                        std::optional<std::int64_t> cashier_id) {
  SaleRequest request;
  request.device_id = std::move(device_id);
  request.items = std::move(lines);
  request.cashier_id = cashier_id;
  return record_sale(db, request);
}

}  // namespace pos::checkout
