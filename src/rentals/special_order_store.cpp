#include "rentals/special_order_store.hpp"

#include <algorithm>
#include <array>

#include <unicode/unistr.h>

#include "accounts/audit_log_store.hpp"
#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "json/json.hpp"
#include "json/writer.hpp"
#include "rentals/bookstore_checks.hpp"

namespace pos::rentals {
namespace {

auto refuse(std::string_view message) { return db::sql_invalid_input_error_copy(message); }

constexpr std::string_view kOrderColumns =
    "id, reference, customer_id, customer_name, customer_phone, customer_email, supplier_id, product_barcode, isbn13, "
    "title, author, quantity, status, deposit_cents, expected_date, notification_method, notification_status, "
    "notified_at, notes, created_by, requested_at, ordered_at, arrived_at, ready_at, completed_at, cancelled_at, "
    "created_at, updated_at, version";

template <std::size_t N>
bool one_of(const std::string& value, const std::array<std::string_view, N>& allowed) {
  return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

constexpr std::array<std::string_view, 6> kStatuses = {"requested", "ordered", "arrived", "ready", "completed", "cancelled"};

bool blank(const std::optional<std::string>& text) { return !text || trimmed(*text).empty(); }

Result<BookstoreSpecialOrder> special_order_from_row(const db::Row& row) {
  BookstoreSpecialOrder o;
  o.id = TRY(row.get_optional_int64(0));
  o.reference = TRY(row.get_optional_text(1));
  o.customer_id = TRY(row.get_optional_text(2));
  o.customer_name = TRY(row.get_text(3));
  o.customer_phone = TRY(row.get_optional_text(4));
  o.customer_email = TRY(row.get_optional_text(5));
  o.supplier_id = TRY(row.get_optional_int64(6));
  o.product_barcode = TRY(row.get_optional_text(7));
  o.isbn13 = TRY(row.get_optional_text(8));
  o.title = TRY(row.get_text(9));
  o.author = TRY(row.get_optional_text(10));
  o.quantity = TRY(row.get_int32(11));
  o.status = TRY(row.get_text(12));
  o.deposit_cents = TRY(row.get_int64(13));
  o.expected_date = TRY(row.get_optional_text(14));
  o.notification_method = TRY(row.get_text(15));
  o.notification_status = TRY(row.get_text(16));
  std::optional<std::string>* rest[] = {&o.notified_at,  &o.notes,      &o.created_by,   &o.requested_at,
                                        &o.ordered_at,   &o.arrived_at, &o.ready_at,     &o.completed_at,
                                        &o.cancelled_at, &o.created_at, &o.updated_at};
  for (int i = 0; i < 11; ++i) *rest[i] = TRY(row.get_optional_text(17 + i));
  o.version = TRY(row.get_int64(28));
  return o;
}

// Steps that need no database; answers the normalised ISBN.
Result<std::optional<std::string>> validate(const BookstoreSpecialOrder& o, const std::string& name,
                                            const std::string& title) {
  if (name.empty() || title.empty()) return refuse("Customer name and requested title are required");
  if (char_count(title) > 500 || char_count(name) > 200) return refuse("Special order text is too long");
  if (o.quantity < 1 || o.quantity > 999 || o.deposit_cents < 0 || o.deposit_cents > 9000000000000000LL) {
    return refuse("Invalid quantity or deposit");
  }
  TRY(check_max_chars(o.customer_id, 128, "Customer identifier exceeds 128 characters"));
  TRY(check_max_chars(o.customer_phone, 64, "Customer phone exceeds 64 characters"));
  TRY(check_max_chars(o.customer_email, 254, "Customer email exceeds 254 characters"));
  TRY(check_max_chars(o.product_barcode, 128, "Product barcode exceeds 128 characters"));
  TRY(check_max_chars(o.author, 500, "Author exceeds 500 characters"));
  TRY(check_max_chars(o.notes, 5000, "Special order notes exceed 5000 characters"));
  if (!blank(o.expected_date) && !parse_business_date(trimmed(*o.expected_date))) {
    return refuse("Expected date must use YYYY-MM-DD");
  }
  if (!one_of(o.status, kStatuses)) return refuse("Invalid special order status");
  if (!one_of(o.notification_method, std::array<std::string_view, 5>{"none", "phone", "sms", "email", "whatsapp"})) {
    return refuse("Invalid notification method");
  }
  if (!one_of(o.notification_status, std::array<std::string_view, 4>{"pending", "sent", "failed", "not_required"})) {
    return refuse("Invalid notification status");
  }
  if ((o.notification_method == "none") != (o.notification_status == "not_required")) {
    return refuse("Notification method and status are inconsistent");
  }
  const auto& method = o.notification_method;
  if ((method == "phone" || method == "sms" || method == "whatsapp") && blank(o.customer_phone)) {
    return refuse("The selected notification method requires a customer phone");
  }
  if (method == "email" && blank(o.customer_email)) return refuse("Email notification requires a customer email");
  return TRY(validate_isbn(std::nullopt, o.isbn13)).isbn13;
}

Result<bool> exists(db::Connection& c, std::string_view sql, const db::Param& key) {
  return db::query_row(c, sql, {key}, [](const db::Row& row) { return row.get_bool(0); });
}

std::string unicode_lower(const std::string& text) {
  std::string out;
  icu::UnicodeString::fromUTF8(text).toLower().toUTF8String(out);
  return out;
}

}  // namespace

Result<BookstoreSpecialOrder> db_bookstore_save_special_order(db::Database& db, const BookstoreSpecialOrder& o,
                                                              std::string_view actor,
                                                              std::chrono::system_clock::time_point now) {
  const std::string name = trimmed(o.customer_name);
  const std::string title = trimmed(o.title);
  const auto isbn = TRY(validate(o, name, title));
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  if (!blank(o.product_barcode) &&
      !TRY(exists(*guard, "SELECT EXISTS(SELECT 1 FROM products WHERE barcode=?1)", trimmed(*o.product_barcode)))) {
    return refuse("The linked special-order product does not exist");
  }
  if (o.supplier_id &&
      !TRY(exists(*guard, "SELECT EXISTS(SELECT 1 FROM suppliers WHERE id=?1 AND deleted_at IS NULL)", *o.supplier_id))) {
    return refuse("The selected supplier does not exist");
  }
  std::int64_t id = 0;
  std::optional<std::string> previous_status;
  if (o.id) {
    id = *o.id;
    previous_status = TRY(db::query_optional_row(*guard, "SELECT status FROM bookstore_special_orders WHERE id=?1",
                                                 {id}, db::read_text));
    const auto changed = TRY(db::conn_execute(
        *guard,
        "UPDATE bookstore_special_orders SET customer_id=?1, customer_name=?2, customer_phone=?3, customer_email=?4, "
        "supplier_id=?5, product_barcode=?6, isbn13=?7, title=?8, author=?9, quantity=?10, status=?11, "
        "deposit_cents=?12, expected_date=?13, notification_method=?14, notification_status=?15, notes=?16, "
        "notified_at=CASE WHEN ?15='sent' AND notified_at IS NULL THEN CURRENT_TIMESTAMP ELSE notified_at END, "
        "ordered_at=CASE WHEN ?11='ordered' AND ordered_at IS NULL THEN CURRENT_TIMESTAMP ELSE ordered_at END, "
        "arrived_at=CASE WHEN ?11='arrived' AND arrived_at IS NULL THEN CURRENT_TIMESTAMP ELSE arrived_at END, "
        "ready_at=CASE WHEN ?11='ready' AND ready_at IS NULL THEN CURRENT_TIMESTAMP ELSE ready_at END, "
        "completed_at=CASE WHEN ?11='completed' AND completed_at IS NULL THEN CURRENT_TIMESTAMP ELSE completed_at END, "
        "cancelled_at=CASE WHEN ?11='cancelled' AND cancelled_at IS NULL THEN CURRENT_TIMESTAMP ELSE cancelled_at END, "
        "updated_at=CURRENT_TIMESTAMP, version=version+1 WHERE id=?17 AND version=?18",
        {o.customer_id, name, o.customer_phone, o.customer_email, o.supplier_id, o.product_barcode, isbn, title,
         o.author, o.quantity, o.status, o.deposit_cents, o.expected_date, o.notification_method,
         o.notification_status, o.notes, id, o.version}));
    if (changed == 0) return refuse("Special order changed elsewhere; reload before saving");
  } else {
    TRY(db::conn_execute(
        *guard,
        "INSERT INTO bookstore_special_orders (customer_id, customer_name, customer_phone, customer_email, "
        "supplier_id, product_barcode, isbn13, title, author, quantity, status, deposit_cents, expected_date, "
        "notification_method, notification_status, notes, created_by) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
        "?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17)",
        {o.customer_id, name, o.customer_phone, o.customer_email, o.supplier_id, o.product_barcode, isbn, title,
         o.author, o.quantity, o.status, o.deposit_cents, o.expected_date, o.notification_method,
         o.notification_status, o.notes, actor}));
    id = db::last_insert_rowid(*guard);
    TRY(db::conn_execute(*guard, "UPDATE bookstore_special_orders SET reference=printf('BSO-%06d', id) WHERE id=?1",
                         {id}));
    // The column is picked from this fixed list by the validated status.
    static constexpr std::pair<std::string_view, std::string_view> kStamps[] = {
        {"ordered", "UPDATE bookstore_special_orders SET ordered_at=CURRENT_TIMESTAMP WHERE id=?1"},
        {"arrived", "UPDATE bookstore_special_orders SET arrived_at=CURRENT_TIMESTAMP WHERE id=?1"},
        {"ready", "UPDATE bookstore_special_orders SET ready_at=CURRENT_TIMESTAMP WHERE id=?1"},
        {"completed", "UPDATE bookstore_special_orders SET completed_at=CURRENT_TIMESTAMP WHERE id=?1"},
        {"cancelled", "UPDATE bookstore_special_orders SET cancelled_at=CURRENT_TIMESTAMP WHERE id=?1"}};
    for (const auto& [status, sql] : kStamps) {
      if (o.status == status) TRY(db::conn_execute(*guard, sql, {id}));
    }
    if (o.notification_status == "sent") {
      TRY(db::conn_execute(*guard, "UPDATE bookstore_special_orders SET notified_at=CURRENT_TIMESTAMP WHERE id=?1", {id}));
    }
  }
  auto saved = TRY(db::query_row(*guard, "SELECT " + std::string(kOrderColumns) + " FROM bookstore_special_orders WHERE id=?1",
                                 {id}, special_order_from_row));
  const auto details = json::json_value_to_text(json::Value::object(
      {{"deposit_cents", saved.deposit_cents},
       {"previous_status", json::json_value_from_opt_str(previous_status)},
       {"quantity", static_cast<std::int64_t>(saved.quantity)},
       {"reference", json::json_value_from_opt_str(saved.reference)},
       {"status", saved.status}}));
  TRY(accounts::insert_audit_log_entry(
      *guard,
      accounts::AuditRow{.action = o.id ? "bookstore.special_order.updated" : "bookstore.special_order.created",
                         .user = std::string(actor),
                         .details = details,
                         .entity_type = "bookstore_special_order",
                         .entity_id = std::to_string(id),
                         .severity = previous_status == saved.status ? "info" : "medium"},
      now));
  TRY(tx.commit());
  return saved;
}

Result<BookstoreSpecialOrderPage> db_bookstore_list_special_orders(db::Database& db, const SpecialOrderQuery& q) {
  auto guard = TRY(db.conn());
  std::string where = "1=1";
  std::vector<db::SqlValue> params;
  if (q.status) {
    auto status = trimmed(*q.status);
    if (!status.empty() && status != "all") {
      params.emplace_back(std::move(status));
      where += " AND status=?" + std::to_string(params.size());
    }
  }
  if (q.query) {
    const auto text = trimmed(*q.query);
    if (!text.empty()) {
      params.emplace_back("%" + unicode_lower(text) + "%");
      const auto k = std::to_string(params.size());
      where += " AND (LOWER(COALESCE(reference,'')) LIKE ?" + k + " OR LOWER(customer_name) LIKE ?" + k +
               " OR LOWER(title) LIKE ?" + k + " OR LOWER(COALESCE(isbn13,'')) LIKE ?" + k + ")";
    }
  }
  BookstoreSpecialOrderPage page;
  {
    std::vector<db::Param> bound(params.begin(), params.end());
    auto count = TRY(db::conn_prepare_cached(*guard, "SELECT COUNT(*) FROM bookstore_special_orders WHERE " + where));
    page.total = TRY(db::query_row(count, bound, db::read_int64));
  }
  params.emplace_back(std::clamp<std::int64_t>(q.limit, 1, 200));
  const auto limit_position = params.size();
  params.emplace_back(std::max<std::int64_t>(q.offset, 0));
  const auto offset_position = params.size();
  std::vector<db::Param> bound(params.begin(), params.end());
  auto statement = TRY(db::conn_prepare_cached(
      *guard, "SELECT " + std::string(kOrderColumns) + " FROM bookstore_special_orders WHERE " + where +
                  " ORDER BY CASE status WHEN 'ready' THEN 0 WHEN 'arrived' THEN 1 WHEN 'ordered' THEN 2 WHEN "
                  "'requested' THEN 3 ELSE 4 END, expected_date IS NULL, expected_date, requested_at DESC LIMIT ?" +
                  std::to_string(limit_position) + " OFFSET ?" + std::to_string(offset_position)));
  TRY(statement.bind(bound));
  while (true) {
    const auto row = TRY(statement.step());
    if (!row) break;
    page.items.push_back(TRY(special_order_from_row(*row)));
  }
  return page;
}

}  // namespace pos::rentals
