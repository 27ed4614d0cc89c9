#include "rentals/rental_contract_store.hpp"

#include <string_view>

#include "base/log.hpp"
#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "rentals/rental_due_time.hpp"

namespace pos::rentals {
namespace {

// The item a contract holds a unit of: its variant when it names one, else
// the product with its barcode.
struct HeldItem {
  std::optional<std::int64_t> variant_id;
  std::string product_barcode;
};

struct StoredContract {
  HeldItem item;
  std::string status;
  std::int64_t deposit_amount_cents = 0;
};

bool holds_stock(std::string_view status) { return status == "active" || status == "overdue"; }

auto refuse(std::string_view message) { return db::sql_invalid_input_error_copy(message); }

Result<StoredContract> read_stored(db::Connection& c, std::int64_t id) {
  return db::query_row(c,
                       "SELECT variant_id, product_barcode, status, deposit_amount_cents FROM rental_contracts "
                       "WHERE id = ?1",
                       {id}, [](const db::Row& row) -> Result<StoredContract> {
                         return StoredContract{{TRY(row.get_optional_int64(0)), TRY(row.get_text(1))},
                                               TRY(row.get_text(2)),
                                               TRY(row.get_int64(3))};
                       });
}

// Free units of the item, or none when its row does not exist.
Result<std::optional<std::int64_t>> free_units(db::Connection& c, const HeldItem& item) {
  if (item.variant_id) {
    return db::query_optional_row(c, "SELECT stock_quantity - reserved_quantity FROM product_variants WHERE id = ?1",
                                  {*item.variant_id}, db::read_int64);
  }
  return db::query_optional_row(c, "SELECT stock_quantity - reserved_quantity FROM products WHERE barcode = ?1",
                                {item.product_barcode}, db::read_int64);
}

// Refuses when the item exists and has no free unit; answers whether it exists.
Result<bool> check_available(db::Connection& c, const HeldItem& item) {
  const auto free = TRY(free_units(c, item));
  if (!free) return false;
  if (*free < 1) {
    return refuse(item.variant_id ? "This size is already rented out — no stock available"
                                  : "This item is already rented out — no stock available");
  }
  return true;
}

Result<void> reserve(db::Connection& c, const HeldItem& item) {
  if (item.variant_id) {
    TRY(db::conn_execute(c, "UPDATE product_variants SET reserved_quantity = reserved_quantity + 1 WHERE id = ?1",
                         {*item.variant_id}));
  } else {
    TRY(db::conn_execute(c, "UPDATE products SET reserved_quantity = reserved_quantity + 1 WHERE barcode = ?1",
                         {item.product_barcode}));
  }
  return {};
}

Result<void> release(db::Connection& c, const HeldItem& item) {
  if (item.variant_id) {
    TRY(db::conn_execute(c,
                         "UPDATE product_variants SET reserved_quantity = reserved_quantity - 1 "
                         "WHERE id = ?1 AND reserved_quantity > 0",
                         {*item.variant_id}));
  } else {
    TRY(db::conn_execute(c,
                         "UPDATE products SET reserved_quantity = reserved_quantity - 1 "
                         "WHERE barcode = ?1 AND reserved_quantity > 0",
                         {item.product_barcode}));
  }
  return {};
}

// A lost unit leaves the stock and the reservation, each only while above 0.
Result<void> consume(db::Connection& c, const HeldItem& item) {
  if (item.variant_id) {
    TRY(db::conn_execute(c,
                         "UPDATE product_variants SET stock_quantity = MAX(stock_quantity - 1, 0), "
                         "reserved_quantity = MAX(reserved_quantity - 1, 0) WHERE id = ?1",
                         {*item.variant_id}));
  } else {
    TRY(db::conn_execute(c,
                         "UPDATE products SET stock_quantity = MAX(stock_quantity - 1, 0), "
                         "reserved_quantity = MAX(reserved_quantity - 1, 0) WHERE barcode = ?1",
                         {item.product_barcode}));
  }
  return {};
}

Result<void> check_amounts(const RentalContractInput& r) {
  if (r.rental_price_cents < 1) return refuse("Rental price must be greater than zero");
  if (r.deposit_amount_cents < 0) return refuse("Deposit cannot be negative");
  return {};
}

// Return and loss end an open contract only: a second end would release or
// consume a unit that the contract no longer holds.
Result<StoredContract> read_open(db::Connection& c, std::int64_t id, std::string_view refusal) {
  auto stored = TRY(read_stored(c, id));
  if (!holds_stock(stored.status)) return refuse(refusal);
  return stored;
}

}  // namespace

Result<std::int64_t> db_create_rental_contract(db::Database& db, const RentalContractInput& r) {
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  TRY(check_amounts(r));
  const std::int64_t collected =
      r.amount_collected_cents > 0 ? r.amount_collected_cents : r.rental_price_cents + r.deposit_amount_cents;
  const HeldItem item{r.variant_id, r.product_barcode};
  // Only an open contract holds a unit; one stored as returned or lost does not.
  const bool reserves = holds_stock(r.status) && TRY(check_available(*guard, item));
  TRY(db::conn_execute(
      *guard,
      "INSERT INTO rental_contracts (customer_id, product_barcode, variant_id, size_label, deposit_amount_cents, "
      "rental_price_cents, rented_at, due_at, id_hold_type, id_hold_number, condition_out_notes, alteration_notes, "
      "status, amount_collected_cents, payment_method, checkout_sale_id, deposit_hold_type, deposit_hold_notes, "
      "image_url) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19)",
      {r.customer_id, r.product_barcode, r.variant_id, r.size_label, r.deposit_amount_cents, r.rental_price_cents,
       r.rented_at, r.due_at, r.id_hold_type, r.id_hold_number, r.condition_out_notes, r.alteration_notes, r.status,
       collected, r.payment_method, r.checkout_sale_id, r.deposit_hold_type, r.deposit_hold_notes, r.image_url}));
  const auto id = db::last_insert_rowid(*guard);
  if (reserves) TRY(reserve(*guard, item));
  TRY(tx.commit());
  return id;
}

Result<void> db_update_rental_contract(db::Database& db, const RentalContractInput& r) {
  if (!r.id) return refuse("Rental id is required");
  TRY(check_amounts(r));
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  auto stored = db::query_optional_row(
      *guard, "SELECT variant_id, product_barcode, status FROM rental_contracts WHERE id = ?1", {*r.id},
      [](const db::Row& row) -> Result<StoredContract> {
        return StoredContract{{TRY(row.get_optional_int64(0)), TRY(row.get_text(1))}, TRY(row.get_text(2)), 0};
      });
  if (!stored) return std::unexpected(stored.error());
  if (!*stored) return refuse("Rental contract not found");
  const auto& old = **stored;
  const HeldItem next{r.variant_id, r.product_barcode};
  const bool item_changed = old.item.variant_id != next.variant_id || old.item.product_barcode != next.product_barcode;
  if (holds_stock(old.status) && item_changed) {
    TRY(check_available(*guard, next));
    TRY(release(*guard, old.item));
    TRY(reserve(*guard, next));
  }
  TRY(db::conn_execute(
      *guard,
      "UPDATE rental_contracts SET customer_id = ?1, product_barcode = ?2, variant_id = ?3, size_label = ?4, "
      "deposit_amount_cents = ?5, rental_price_cents = ?6, rented_at = ?7, due_at = ?8, id_hold_type = ?9, "
      "id_hold_number = ?10, condition_out_notes = ?11, alteration_notes = ?12, amount_collected_cents = ?13, "
      "payment_method = ?14, deposit_hold_type = ?15, deposit_hold_notes = ?16, image_url = ?17, "
      "updated_at = CURRENT_TIMESTAMP WHERE id = ?18",
      {r.customer_id, r.product_barcode, r.variant_id, r.size_label, r.deposit_amount_cents, r.rental_price_cents,
       r.rented_at, r.due_at, r.id_hold_type, r.id_hold_number, r.condition_out_notes, r.alteration_notes,
       r.amount_collected_cents, r.payment_method, r.deposit_hold_type, r.deposit_hold_notes, r.image_url, *r.id}));
  return tx.commit();
}

Result<void> db_delete_rental_contract(db::Database& db, std::int64_t id) {
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  auto stored = read_stored(*guard, id);
  if (!stored) {
    if (db::is_no_rows(stored.error())) return refuse("Rental contract not found");
    return std::unexpected(stored.error());
  }
  if (holds_stock(stored->status)) TRY(release(*guard, stored->item));
  TRY(db::conn_execute(*guard, "DELETE FROM rental_contracts WHERE id = ?1", {id}));
  return tx.commit();
}

Result<void> db_mark_rental_returned(db::Database& db, std::int64_t id, const RentalReturn& s) {
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  const auto stored = TRY(read_open(*guard, id, "Only an active or overdue rental can be returned"));
  TRY(db::conn_execute(*guard,
                       "UPDATE rental_contracts SET status = 'returned', returned_at = ?1, condition_in_notes = ?2, "
                       "late_fee_cents = ?3, damage_deduction_cents = ?4, refund_cents = ?5, balance_due_cents = ?6, "
                       "updated_at = CURRENT_TIMESTAMP WHERE id = ?7",
                       {s.returned_at, s.condition_in_notes, s.late_fee_cents, s.damage_deduction_cents,
                        s.refund_cents, s.balance_due_cents, id}));
  TRY(release(*guard, stored.item));
  return tx.commit();
}

Result<void> db_mark_rental_lost(db::Database& db, std::int64_t id) {
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  const auto stored = TRY(read_open(*guard, id, "Only an active or overdue rental can be marked lost"));
  TRY(db::conn_execute(*guard,
                       "UPDATE rental_contracts SET status = 'lost', refund_cents = 0, balance_due_cents = 0, "
                       "damage_deduction_cents = ?1, updated_at = CURRENT_TIMESTAMP WHERE id = ?2",
                       {stored.deposit_amount_cents, id}));
  TRY(consume(*guard, stored.item));
  return tx.commit();
}

Result<std::int64_t> db_update_overdue_rental_statuses(db::Database& db, std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  struct Due {
    std::int64_t id;
    std::string due_at;
  };
  const auto active = TRY(db::query_rows(*guard, "SELECT id, due_at FROM rental_contracts WHERE status = 'active'", {},
                                         [](const db::Row& row) -> Result<Due> {
                                           return Due{TRY(row.get_int64(0)), TRY(row.get_text(1))};
                                         }));
  std::int64_t moved = 0;
  for (const auto& contract : active) {
    const auto from = overdue_from(contract.due_at);
    if (!from) {
      log::target("rentals")->warn("rental contract {}: due time '{}' is unreadable; not swept", contract.id,
                                   contract.due_at);
      continue;
    }
    if (now < *from) continue;
    moved += TRY(db::conn_execute(
        *guard, "UPDATE rental_contracts SET status = 'overdue' WHERE id = ?1 AND status = 'active'", {contract.id}));
  }
  TRY(tx.commit());
  return moved;
}

Result<std::optional<RentalContract>> db_get_rental_contract(db::Database& db, std::int64_t id) {
  auto guard = TRY(db.conn());
  return db::query_optional_row(*guard, std::string(checkout::kRentalContractSelect) + " WHERE id = ?1", {id},
                                checkout::rental_contract_from_row);
}

Result<std::vector<RentalContract>> db_list_rental_contracts(db::Database& db,
                                                             const std::optional<std::string>& status_filter) {
  auto guard = TRY(db.conn());
  const std::string select(checkout::kRentalContractSelect);
  if (status_filter) {
    return db::query_rows(*guard, select + " WHERE status = ?1 ORDER BY rented_at DESC", {*status_filter},
                          checkout::rental_contract_from_row);
  }
  return db::query_rows(*guard, select + " ORDER BY rented_at DESC", {}, checkout::rental_contract_from_row);
}

}  // namespace pos::rentals
