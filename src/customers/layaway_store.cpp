#include "customers/layaway_store.hpp"

#include <algorithm>

#include "customers/layaway_items.hpp"
#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"

namespace pos::customers {
namespace {

#define POS_LAYAWAY_COLUMNS                                                                                 \
  "SELECT id, ticket_number, customer_name, customer_phone, customer_id_number, items_json, total_cents, " \
  "deposit_cents, paid_cents, balance_cents, status, due_date, notes, cancellation_fee_cents, "            \
  "finalized_sale_id, created_by, created_at, updated_at, completed_at, cancelled_at "

constexpr std::string_view kSelectLayaway = POS_LAYAWAY_COLUMNS "FROM layaway_orders WHERE id = ?1";
constexpr std::string_view kListLayaways = POS_LAYAWAY_COLUMNS "FROM layaway_orders ORDER BY created_at DESC";
constexpr std::string_view kListLayawaysWithStatus =
    POS_LAYAWAY_COLUMNS "FROM layaway_orders WHERE status = ?1 ORDER BY created_at DESC";
constexpr std::string_view kListPayments =
    "SELECT id, layaway_id, amount_cents, method, reference, cashier_id, created_at FROM layaway_payments "
    "WHERE layaway_id = ?1 ORDER BY id ASC";

constexpr std::string_view kNextTicket = "SELECT COALESCE(MAX(ticket_number), 0) + 1 FROM layaway_orders";
constexpr std::string_view kAvailable = "SELECT stock_quantity - reserved_qty FROM products WHERE barcode = ?1";
constexpr std::string_view kReserve = "UPDATE products SET reserved_qty = reserved_qty + ?1 WHERE barcode = ?2";
constexpr std::string_view kRelease =
    "UPDATE products SET reserved_qty = MAX(0, reserved_qty - ?1) WHERE barcode = ?2";
constexpr std::string_view kInsertLayaway =
    "INSERT INTO layaway_orders (ticket_number, customer_name, customer_phone, customer_id_number, items_json, "
    "total_cents, deposit_cents, paid_cents, balance_cents, status, due_date, notes, created_by) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 'open', ?10, ?11, ?12)";
constexpr std::string_view kInsertDeposit =
    "INSERT INTO layaway_payments (layaway_id, amount_cents, method, reference, cashier_id) "
    "VALUES (?1, ?2, 'cash', 'deposit', ?3)";
constexpr std::string_view kPaymentState = "SELECT status, paid_cents, total_cents FROM layaway_orders WHERE id = ?1";
constexpr std::string_view kInsertPayment =
    "INSERT INTO layaway_payments (layaway_id, amount_cents, method, reference, cashier_id) "
    "VALUES (?1, ?2, ?3, ?4, ?5)";
constexpr std::string_view kUpdatePaid =
    "UPDATE layaway_orders SET paid_cents = ?1, balance_cents = ?2, updated_at = CURRENT_TIMESTAMP WHERE id = ?3";
constexpr std::string_view kOpenItems = "SELECT items_json FROM layaway_orders WHERE id = ?1 AND status = 'open'";
constexpr std::string_view kComplete =
    "UPDATE layaway_orders SET status = 'completed', completed_at = datetime('now'), "
    "updated_at = CURRENT_TIMESTAMP, finalized_sale_id = COALESCE(?1, finalized_sale_id) "
    "WHERE id = ?2";
constexpr std::string_view kCancel =
    "UPDATE layaway_orders SET status = 'cancelled', cancelled_at = datetime('now'), "
    "updated_at = CURRENT_TIMESTAMP, cancellation_fee_cents = ?1, "
    "notes = COALESCE(notes,'') || COALESCE(?2,'') WHERE id = ?3";

std::unexpected<Error> refusal(const std::string& message) {
  return std::unexpected(db::invalid_parameter_error(message));
}

Result<LayawayRecord> read_layaway_row(const db::Row& row) {
  LayawayRecord r;
  r.id = TRY(row.get_int64(0));
  r.ticket_number = TRY(row.get_int64(1));
  r.customer_name = TRY(row.get_text(2));
  r.customer_phone = TRY(row.get_text(3));
  r.customer_id_number = TRY(row.get_optional_text(4));
  r.items_json = TRY(row.get_text(5));
  r.total_cents = TRY(row.get_int64(6));
  r.deposit_cents = TRY(row.get_int64(7));
  r.paid_cents = TRY(row.get_int64(8));
  r.balance_cents = TRY(row.get_int64(9));
  r.status = TRY(row.get_text(10));
  r.due_date = TRY(row.get_optional_text(11));
  r.notes = TRY(row.get_optional_text(12));
  r.cancellation_fee_cents = TRY(row.get_int64(13));
  r.finalized_sale_id = TRY(row.get_optional_int64(14));
  r.created_by = TRY(row.get_optional_int64(15));
  r.created_at = TRY(row.get_optional_text(16));
  r.updated_at = TRY(row.get_optional_text(17));
  r.completed_at = TRY(row.get_optional_text(18));
  r.cancelled_at = TRY(row.get_optional_text(19));
  return r;
}

Result<LayawayPayment> read_payment_row(const db::Row& row) {
  return LayawayPayment{.id = TRY(row.get_int64(0)),
                        .layaway_id = TRY(row.get_int64(1)),
                        .amount_cents = TRY(row.get_int64(2)),
                        .method = TRY(row.get_text(3)),
                        .reference = TRY(row.get_optional_text(4)),
                        .cashier_id = TRY(row.get_optional_int64(5)),
                        .created_at = TRY(row.get_optional_text(6))};
}

Result<LayawayRecord> select_layaway(db::Connection& connection, std::int64_t id) {
  return db::query_row(connection, kSelectLayaway, {id}, read_layaway_row);
}

// Every line must find its quantity in stock that no other layaway holds; a
// later line of the same product sees what the earlier ones took.
Result<void> reserve_items(db::Connection& connection, const std::vector<LayawayItem>& items) {
  for (const auto& item : items) {
    const auto available =
        TRY(db::query_optional_row(connection, kAvailable, {item.barcode}, db::read_int64)).value_or(0);
    if (available < item.quantity) {
      return refusal("Insufficient available stock for '" + item.barcode + "': " + std::to_string(available) +
                     " available, " + std::to_string(item.quantity) +
                     " requested (some qty may already be reserved by other layaways)");
    }
    if (TRY(db::conn_execute(connection, kReserve, {item.quantity, item.barcode})) == 0) {
      return refusal("Product '" + item.barcode + "' not found");
    }
  }
  return {};
}

// A product removed since the layaway was opened has nothing to give back.
Result<void> release_items(db::Connection& connection, std::string_view stored_items_json) {
  for (const auto& item : layaway_items_to_release(stored_items_json)) {
    TRY(db::conn_execute(connection, kRelease, {item.quantity, item.barcode}));
  }
  return {};
}

// Completion and cancellation: release the open layaway's goods, then run
// `close` (which must change that one row), all in one transaction.
Result<LayawayRecord> close_layaway(db::Database& db, std::int64_t id, std::string_view close_sql,
                                    std::initializer_list<db::Param> params) {
  auto guard = TRY(db.conn());
  auto& connection = *guard;
  auto tx = TRY(db::Transaction::immediate(connection));
  const auto items_json = TRY(db::query_optional_row(connection, kOpenItems, {id}, db::read_text));
  const auto not_open = "layaway #" + std::to_string(id) + " not found or not open";
  if (!items_json) return refusal(not_open);
  TRY(release_items(connection, *items_json));
  if (TRY(db::conn_execute(connection, close_sql, params)) != 1) return refusal(not_open);
  TRY(tx.commit());
  return select_layaway(connection, id);
}

}  // namespace

Result<LayawayRecord> db_layaway_create(db::Database& db, const LayawayInput& input) {
  if (input.total_cents < 1) return refusal("layaway total must be > 0");
  const auto items = TRY(layaway_items_to_reserve(input.items_json));
  const std::int64_t deposit = std::clamp(input.deposit_cents, std::int64_t{0}, input.total_cents);
  const std::int64_t balance = input.total_cents - deposit;
  const std::string stored_items = input.items_json.empty() ? std::string("[]") : input.items_json;

  auto guard = TRY(db.conn());
  auto& connection = *guard;
  auto tx = TRY(db::Transaction::immediate(connection));
  const auto ticket = TRY(db::query_row(connection, kNextTicket, {}, db::read_int64));
  TRY(reserve_items(connection, items));
  TRY(db::conn_execute(connection, kInsertLayaway,
                       {ticket, input.customer_name, input.customer_phone, input.customer_id_number, stored_items,
                        input.total_cents, deposit, deposit, balance, input.due_date, input.notes,
                        input.created_by}));
  const std::int64_t id = db::last_insert_rowid(connection);
  if (deposit > 0) TRY(db::conn_execute(connection, kInsertDeposit, {id, deposit, input.created_by}));
  TRY(tx.commit());
  return select_layaway(connection, id);
}

Result<LayawayRecord> db_layaway_pay(db::Database& db, std::int64_t id, std::int64_t amount_cents,
                                     const std::optional<std::string>& method,
                                     const std::optional<std::string>& reference,
                                     std::optional<std::int64_t> cashier_id) {
  if (amount_cents < 1) return refusal("payment amount must be > 0");

  auto guard = TRY(db.conn());
  auto& connection = *guard;
  auto tx = TRY(db::Transaction::immediate(connection));
  struct State {
    std::string status;
    std::int64_t paid = 0;
    std::int64_t total = 0;
  };
  const auto state = TRY(db::query_row(connection, kPaymentState, {id}, [](const db::Row& row) -> Result<State> {
    return State{TRY(row.get_text(0)), TRY(row.get_int64(1)), TRY(row.get_int64(2))};
  }));
  if (state.status != "open") {
    return refusal("layaway #" + std::to_string(id) + " is not open (status: " + state.status + ")");
  }
  // Money taken beyond the price would be recorded but never owed, so the
  // till must not take it.
  const std::int64_t balance = std::max<std::int64_t>(0, state.total - state.paid);
  if (amount_cents > balance) {
    return refusal("payment amount " + std::to_string(amount_cents) + " exceeds the balance of " +
                   std::to_string(balance));
  }
  const std::int64_t paid = state.paid + amount_cents;
  TRY(db::conn_execute(connection, kInsertPayment,
                       {id, amount_cents, method.value_or("cash"), reference, cashier_id}));
  TRY(db::conn_execute(connection, kUpdatePaid, {paid, state.total - paid, id}));
  TRY(tx.commit());
  return select_layaway(connection, id);
}

Result<LayawayRecord> db_layaway_complete(db::Database& db, std::int64_t id,
                                          std::optional<std::int64_t> finalized_sale_id) {
  return close_layaway(db, id, kComplete, {finalized_sale_id, id});
}

Result<LayawayRecord> db_layaway_cancel(db::Database& db, std::int64_t id, std::int64_t cancellation_fee_cents,
                                        const std::optional<std::string>& reason) {
  const std::int64_t fee = std::max<std::int64_t>(0, cancellation_fee_cents);
  std::optional<std::string> note;
  if (reason) note = " [cancelled: " + *reason + "]";
  return close_layaway(db, id, kCancel, {fee, note, id});
}

Result<LayawayRecord> db_layaway_get(db::Database& db, std::int64_t id) {
  auto guard = TRY(db.conn());
  return select_layaway(*guard, id);
}

Result<std::vector<LayawayRecord>> db_layaway_list(db::Database& db, const std::optional<std::string>& status_filter) {
  auto guard = TRY(db.conn());
  if (!status_filter || status_filter->empty()) return db::query_rows(*guard, kListLayaways, {}, read_layaway_row);
  return db::query_rows(*guard, kListLayawaysWithStatus, {*status_filter}, read_layaway_row);
}

Result<std::vector<LayawayPayment>> db_layaway_payments(db::Database& db, std::int64_t id) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard, kListPayments, {id}, read_payment_row);
}

}  // namespace pos::customers
