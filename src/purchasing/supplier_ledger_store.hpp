// The supplier ledger: money movements with a supplier, written only by the
// supplier returns and never changed afterwards. No balance is kept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "json/json.hpp"

namespace pos::purchasing {

struct SupplierLedgerEntry {
  std::int64_t id = 0;
  std::string kind;
  std::int64_t amount_cents = 0;
  std::string currency;
  std::optional<std::string> reference;
  // Filled by the column default; an older row without it still lists.
  std::optional<std::string> created_at;
  std::optional<std::string> operator_name;

  friend bool operator==(const SupplierLedgerEntry&, const SupplierLedgerEntry&) = default;
};
POS_RECORD(SupplierLedgerEntry, "SupplierLedgerEntry",
           field("id", &SupplierLedgerEntry::id, required),
           field("kind", &SupplierLedgerEntry::kind, required),
           field("amount_cents", &SupplierLedgerEntry::amount_cents, required),
           field("currency", &SupplierLedgerEntry::currency, required),
           field("reference", &SupplierLedgerEntry::reference, optional),
           field("created_at", &SupplierLedgerEntry::created_at, optional),
           field("operator", &SupplierLedgerEntry::operator_name, optional));

inline constexpr std::string_view kLedgerRmaDebit = "rma_debit";
inline constexpr std::string_view kLedgerRmaCredit = "rma_credit";
inline constexpr std::string_view kLedgerRmaDebitReversal = "rma_debit_reversal";

struct LedgerMovement {
  std::int64_t supplier_id = 0;
  std::string_view kind;
  std::int64_t amount_cents = 0;
  std::string_view currency;
  std::optional<std::string> reference;
  std::int64_t rma_id = 0;
  std::string_view operator_name;
};

// On the caller's connection, inside its transaction.
Result<void> insert_ledger_movement(db::Connection& connection, const LedgerMovement& movement);

// One supplier's movements, newest first; an unknown supplier has none.
Result<std::vector<SupplierLedgerEntry>> list_supplier_ledger(db::Database& db, std::int64_t supplier_id);

}  // namespace pos::purchasing
