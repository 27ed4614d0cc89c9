#include "restaurant/payment_ledger_store.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "json/value.hpp"
#include "restaurant/order_event_log.hpp"
#include "restaurant/order_payment_status.hpp"
#include "base/saturating.hpp"
#include "restaurant/restaurant_rows.hpp"

namespace pos::restaurant {
namespace {

constexpr std::array<std::string_view, 7> kMethods{"cash", "card", "mobile", "gift_card", "credit",
                                                   "house_account", "check"};

bool is_stored_value_method(std::string_view method) { return method == "gift_card" || method == "credit"; }

Error prefixed(std::string_view prefix, const Error& cause) { return restaurant_error(prefix, cause); }

std::optional<std::int64_t> negated(std::int64_t value) {
  if (value == std::numeric_limits<std::int64_t>::min()) return std::nullopt;
  return -value;
}

// The order as a money write sees it at its start.
struct OrderMoney {
  RestaurantPaymentStatus status = RestaurantPaymentStatus::Unpaid;
  std::int64_t total_cents = 0;
  std::int64_t paid_cents = 0;
};

Result<OrderMoney> read_order_money(db::Connection& c, std::int64_t order_id) {
  struct Raw {
    std::string status;
    std::int64_t total = 0;
    std::int64_t paid = 0;
  };
  auto raw = db::query_optional_row(
      c,
      "SELECT payment_status, total_cents, paid_cents FROM restaurant_orders WHERE id = ?1 AND deleted_at IS NULL",
      {order_id}, [](const db::Row& r) -> Result<Raw> {
        return Raw{TRY(r.get_text(0)), TRY(r.get_int64(1)), TRY(r.get_int64(2))};
      });
  if (!raw) return std::unexpected(prefixed("order lookup failed: ", raw.error()));
  if (!*raw) return fail("order_not_found");
  const auto status = parse_payment_status((*raw)->status);
  if (!status) return fail("invalid payment_status in DB: " + (*raw)->status);
  return OrderMoney{*status, (*raw)->total, (*raw)->paid};
}

// The figures written back to the order after the ledger write.
struct WriteBack {
  std::int64_t paid_cents = 0;
  std::int64_t balance_cents = 0;
  RestaurantPaymentStatus status = RestaurantPaymentStatus::Unpaid;
};

template <class MakeEvent>
Result<WriteBack> write_back(db::Connection& c, std::int64_t order_id, const OrderMoney& before,
                             std::string_view lifecycle_prefix, MakeEvent make_event) {
  const auto paid = TRY(sum_paid_cents(c, order_id));
  const auto balance = std::max<std::int64_t>(0, saturating_sub(before.total_cents, paid));
  const auto next = next_payment_status(before.status, make_event(paid, before.total_cents));
  if (!next) return fail(std::string(lifecycle_prefix) + next.error().message);
  auto updated = db::conn_execute(c,
                                  "UPDATE restaurant_orders SET paid_cents = ?1, balance_cents = ?2, "
                                  "payment_status = ?3, updated_at = datetime('now') WHERE id = ?4",
                                  {paid, balance, payment_status_text(*next), order_id});
  if (!updated) return std::unexpected(prefixed("order update failed: ", updated.error()));
  return WriteBack{paid, balance, *next};
}

struct NewRow {
  std::string_view method;
  std::int64_t amount_cents = 0;
  std::int64_t tip_cents = 0;
  std::int64_t change_cents = 0;
  std::optional<std::int64_t> gift_card_id = std::nullopt;
  const std::optional<std::string>* credit_customer_id = nullptr;
  std::optional<std::int64_t> split_payment_id = std::nullopt;
  std::optional<std::int64_t> reversal_of_payment_id = std::nullopt;
  const std::optional<std::string>* notes = nullptr;
};

Result<std::int64_t> insert_row_with_reference(db::Connection& c, std::int64_t order_id, const ActingUser& actor,
                                               const NewRow& row, const db::SqlValue& reference) {
  const std::optional<std::string> no_text;
  const auto& notes = row.notes ? *row.notes : no_text;
  TRY(db::conn_execute(c,
                       "INSERT INTO restaurant_payments (order_id, method, amount_cents, tip_cents, change_cents, "
                       "gift_card_id, credit_customer_id, split_payment_id, reversal_of_payment_id, actor_user_id, "
                       "notes) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
                       {order_id, row.method, row.amount_cents, row.tip_cents, row.change_cents, row.gift_card_id,
                        reference, row.split_payment_id, row.reversal_of_payment_id, actor.id, notes}));
  return db::last_insert_rowid(c);
}

// The customer reference is text, but its column is declared INTEGER, whose
// affinity turns a text that looks like a number into that number: "123"
// still reads back as "123", but "007" would read back as "7". The row is
// written with the text inside a savepoint; when the reference does not read
// back as given, that write is undone and the reference's bytes are stored
// as they are instead. Either way exactly one row is written.
Result<std::int64_t> insert_payment_row(db::Connection& c, std::int64_t order_id, const ActingUser& actor,
                                        const NewRow& row) {
  if (!row.credit_customer_id || !*row.credit_customer_id)
    return insert_row_with_reference(c, order_id, actor, row, db::SqlNull{});
  const std::string& text = **row.credit_customer_id;
  auto attempt = TRY(db::Savepoint::begin(c, "payment_reference"));
  const auto id = TRY(insert_row_with_reference(c, order_id, actor, row, db::SqlValue(text)));
  const auto stored = TRY(db::query_row(
      c, "SELECT CAST(credit_customer_id AS TEXT) FROM restaurant_payments WHERE id = ?1", {id}, db::read_text));
  if (stored == text) {
    TRY(attempt.release());
    return id;
  }
  TRY(attempt.rollback());
  return insert_row_with_reference(c, order_id, actor, row, db::SqlValue(db::Bytes(text.begin(), text.end())));
}

Result<void> append_event(db::Connection& c, std::int64_t order_id, OrderEventType type, const ActingUser& actor,
                          json::Object payload) {
  auto appended = record_order_event(c, order_id, type, actor, json::Value(std::move(payload)));
  if (!appended) return std::unexpected(prefixed("event append failed: ", appended.error()));
  return {};
}

Result<void> commit(db::Transaction& tx) {
  if (auto done = tx.commit(); !done) return std::unexpected(prefixed("commit failed: ", done.error()));
  return {};
}

Result<db::Transaction> begin(db::Connection& c) {
  auto tx = db::Transaction::immediate(c);
  if (!tx) return std::unexpected(prefixed("transaction begin failed: ", tx.error()));
  return std::move(*tx);
}

Result<RestaurantPayment> read_ledger_row(const db::Row& row) { return restaurant_payment_from_row(row); }

}  // namespace

Result<std::vector<RestaurantPayment>> list_payments(db::Connection& c, std::int64_t order_id) {
  const std::string sql = "SELECT " + std::string(kPaymentColumns) +
                          " FROM restaurant_payments WHERE order_id = ?1 ORDER BY captured_at ASC, id ASC";
  return db::query_rows(c, sql, {order_id}, read_ledger_row);
}

Result<RestaurantPayment> get_payment(db::Connection& c, std::int64_t payment_id) {
  const std::string sql = "SELECT " + std::string(kPaymentColumns) + " FROM restaurant_payments WHERE id = ?1";
  auto row = db::query_row(c, sql, {payment_id}, read_ledger_row);
  if (!row) return std::unexpected(prefixed("payment read failed: ", row.error()));
  return std::move(*row);
}

Result<std::int64_t> sum_paid_cents(db::Connection& c, std::int64_t order_id) {
  auto sum = db::query_row(c,
                           "SELECT COALESCE(SUM(amount_cents), 0) FROM restaurant_payments "
                           "WHERE order_id = ?1 AND voided_at IS NULL",
                           {order_id}, db::read_int64);
  if (!sum) return std::unexpected(prefixed("paid_cents recompute failed: ", sum.error()));
  return std::max<std::int64_t>(0, *sum);
}

Result<std::optional<std::int64_t>> find_active_reversal(db::Connection& c, std::int64_t payment_id) {
  return db::query_optional_row(c,
                                "SELECT id FROM restaurant_payments WHERE reversal_of_payment_id = ?1 "
                                "AND voided_at IS NULL LIMIT 1",
                                {payment_id}, db::read_int64);
}

Result<RestaurantPayment> apply_payment(db::Connection& c, const ActingUser& actor, const ApplyPaymentInput& input) {
  if (std::find(kMethods.begin(), kMethods.end(), input.method) == kMethods.end())
    return fail("invalid_payment_method");
  if (is_stored_value_method(input.method)) return fail(std::string(kStoredValueMethodRefused));
  if (input.amount_cents < 1) return fail("invalid_amount");

  auto tx = TRY(begin(c));
  const auto before = TRY(read_order_money(c, input.order_id));
  if (before.status == RestaurantPaymentStatus::Void || before.status == RestaurantPaymentStatus::Refunded)
    return fail("order_already_settled");

  const std::int64_t tip = input.tip_cents.value_or(0);
  auto id = insert_payment_row(c, input.order_id, actor,
                               NewRow{.method = input.method,
                                      .amount_cents = input.amount_cents,
                                      .tip_cents = tip,
                                      .change_cents = input.change_cents.value_or(0),
                                      .gift_card_id = input.gift_card_id,
                                      .credit_customer_id = &input.credit_customer_id,
                                      .split_payment_id = input.split_payment_id,
                                      .reversal_of_payment_id = std::nullopt,
                                      .notes = &input.notes});
  if (!id) return std::unexpected(prefixed("payment insert failed: ", id.error()));

  const auto after = TRY(write_back(c, input.order_id, before, "lifecycle rejected payment: ",
                                    [](std::int64_t paid, std::int64_t total) {
                                      return PaymentLifecycleEvent(PaymentCaptured{paid, total});
                                    }));
  json::Object payload;
  payload.set("payment_id", *id);
  payload.set("method", input.method);
  payload.set("amount_cents", input.amount_cents);
  payload.set("tip_cents", tip);
  payload.set("paid_cents", after.paid_cents);
  payload.set("balance_cents", after.balance_cents);
  payload.set("new_status", payment_status_text(after.status));
  TRY(append_event(c, input.order_id, OrderEventType::PaymentCaptured, actor, std::move(payload)));

  auto row = TRY(get_payment(c, *id));
  TRY(commit(tx));
  return row;
}

Result<RestaurantPayment> reverse_payment(db::Connection& c, const ActingUser& actor, std::int64_t order_id,
                                          std::int64_t payment_id, const std::optional<std::string>& reason) {
  auto tx = TRY(begin(c));
  const auto before = TRY(read_order_money(c, order_id));

  struct Reversed {
    std::int64_t amount = 0;
    std::string method;
    std::optional<std::int64_t> reversal_of;
  };
  auto original = db::query_optional_row(c,
                                         "SELECT amount_cents, method, reversal_of_payment_id FROM restaurant_payments "
                                         "WHERE id = ?1 AND order_id = ?2 AND voided_at IS NULL",
                                         {payment_id, order_id}, [](const db::Row& r) -> Result<Reversed> {
                                           return Reversed{TRY(r.get_int64(0)), TRY(r.get_text(1)),
                                                           TRY(r.get_optional_int64(2))};
                                         });
  if (!original) return std::unexpected(prefixed("payment lookup failed: ", original.error()));
  if (!*original) return fail("payment_not_found");
  const Reversed& payment = **original;
  if (payment.reversal_of) return fail("payment_already_reversed");
  auto existing = find_active_reversal(c, payment_id);
  if (!existing) return std::unexpected(prefixed("reversal check failed: ", existing.error()));
  if (*existing) return fail("payment_already_reversed");
  const auto amount = negated(payment.amount);
  if (!amount) return fail("invalid_amount");

  auto id = insert_payment_row(c, order_id, actor,
                               NewRow{.method = payment.method,
                                      .amount_cents = *amount,
                                      .reversal_of_payment_id = payment_id,
                                      .notes = &reason});
  if (!id) return std::unexpected(prefixed("reversal insert failed: ", id.error()));

  const auto after = TRY(write_back(c, order_id, before, "lifecycle rejected reversal: ",
                                    [](std::int64_t paid, std::int64_t total) {
                                      return PaymentLifecycleEvent(PaymentReversed{paid, total});
                                    }));
  json::Object payload;
  payload.set("reversal_id", *id);
  payload.set("original_payment_id", payment_id);
  payload.set("reversed_amount_cents", payment.amount);
  payload.set("paid_cents_after", after.paid_cents);
  payload.set("balance_cents", after.balance_cents);
  payload.set("new_status", payment_status_text(after.status));
  payload.set("reason", reason ? json::Value(*reason) : json::Value());
  TRY(append_event(c, order_id, OrderEventType::PaymentReversed, actor, std::move(payload)));

  auto row = TRY(get_payment(c, *id));
  TRY(commit(tx));
  return row;
}

Result<std::vector<RestaurantPayment>> refund_order(db::Connection& c, const ActingUser& actor,
                                                    const RefundOrderInput& input) {
  if (input.refund_lines.empty()) return fail("refund_lines must not be empty");
  // A sum that does not fit is no amount either; neither is a line whose
  // negation does not.
  std::int64_t total_refund = 0;
  for (const auto& line : input.refund_lines) {
    if (__builtin_add_overflow(total_refund, line.refund_amount_cents, &total_refund) ||
        !negated(line.refund_amount_cents))
      return fail("invalid_amount");
  }
  if (total_refund < 1) return fail("invalid_amount");

  auto tx = TRY(begin(c));
  const auto before = TRY(read_order_money(c, input.order_id));
  if (before.status != RestaurantPaymentStatus::Partial && before.status != RestaurantPaymentStatus::Paid)
    return fail("order_not_paid");
  if (total_refund > before.paid_cents) return fail("refund_exceeds_paid");

  std::vector<std::int64_t> ids;
  ids.reserve(input.refund_lines.size());
  json::Array lines;
  for (const auto& line : input.refund_lines) {
    const std::optional<std::string> note = "refund item_id=" + std::to_string(line.item_id) +
                                            " qty=" + std::to_string(line.quantity) + ": " + input.reason;
    auto id = insert_payment_row(
        c, input.order_id, actor,
        NewRow{.method = "cash", .amount_cents = *negated(line.refund_amount_cents), .notes = &note});
    if (!id) return std::unexpected(prefixed("refund row insert failed: ", id.error()));
    ids.push_back(*id);
    json::Object entry;
    entry.set("item_id", line.item_id);
    entry.set("quantity", static_cast<std::int64_t>(line.quantity));
    entry.set("refund_amount_cents", line.refund_amount_cents);
    lines.emplace_back(std::move(entry));
  }

  const auto after = TRY(write_back(c, input.order_id, before, "lifecycle rejected refund: ",
                                    [](std::int64_t paid, std::int64_t) {
                                      return PaymentLifecycleEvent(RefundIssued{paid});
                                    }));
  json::Object payload;
  payload.set("refund_lines", json::Value(std::move(lines)));
  payload.set("total_refund_cents", total_refund);
  payload.set("paid_cents_after", after.paid_cents);
  payload.set("new_status", payment_status_text(after.status));
  payload.set("reason", input.reason);
  TRY(append_event(c, input.order_id, OrderEventType::RefundIssued, actor, std::move(payload)));

  std::vector<RestaurantPayment> rows;
  rows.reserve(ids.size());
  for (auto id : ids) rows.push_back(TRY(get_payment(c, id)));
  TRY(commit(tx));
  return rows;
}

Result<RestaurantPayment> db_restaurant_apply_payment(const db::Database& database, const ActingUser& actor,
                                                      const ApplyPaymentInput& input) {
  auto guard = TRY(database.conn());
  return apply_payment(*guard, actor, input);
}

Result<RestaurantPayment> db_restaurant_reverse_payment(const db::Database& database, const ActingUser& actor,
                                                        std::int64_t order_id, std::int64_t payment_id,
                                                        const std::optional<std::string>& reason) {
  auto guard = TRY(database.conn());
  return reverse_payment(*guard, actor, order_id, payment_id, reason);
}

Result<std::vector<RestaurantPayment>> db_restaurant_refund_order(const db::Database& database,
                                                                  const ActingUser& actor,
                                                                  const RefundOrderInput& input) {
  auto guard = TRY(database.conn());
  return refund_order(*guard, actor, input);
}

Result<std::vector<RestaurantPayment>> db_restaurant_list_payments(const db::Database& database,
                                                                   std::int64_t order_id) {
  auto guard = TRY(database.conn());
  return list_payments(*guard, order_id);
}

}  // namespace pos::restaurant
