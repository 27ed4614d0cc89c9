// Returns of goods to suppliers (RMAs): opening one, optionally putting the
// goods back into stock and booking their value against the supplier, and the
// supplier's decision. Each write runs as one transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "purchasing/supplier_return_record.hpp"

namespace pos::purchasing {

struct NewSupplierReturn {
  std::string rma_number;
  std::optional<std::int64_t> supplier_id;
  std::optional<std::string> product_barcode;
  std::optional<std::string> product_name;
  std::int32_t qty = 1;
  std::optional<std::string> reason;
  std::optional<std::string> notes;
  bool restock = false;
  // The signed-in user: the RMA's `opened_by` and the ledger's operator.
  std::string opened_by;
  // The shop's currency, written on the ledger row.
  std::string currency;
};

// Answers the new RMA id. A quantity below 1 is refused ("Quantity must be
// at least 1").
Result<std::int64_t> open_supplier_return(db::Database& db, const NewSupplierReturn& rma);

struct SupplierReturnDecision {
  std::int64_t rma_id = 0;
  std::string status;
  std::optional<std::int64_t> refund_cents;
  std::string decided_by;
  std::string currency;
};

// "approved" books the refund, "rejected" takes a restock back out and books
// its reversal, "closed" only closes. A return that is no longer "open" takes
// no further change, so no effect is ever applied twice. An unknown id
// answers "Query returned no rows".
Result<void> decide_supplier_return(db::Database& db, const SupplierReturnDecision& decision);

// Every return, newest first.
Result<std::vector<SupplierRmaRecord>> list_supplier_returns(db::Database& db);

}  // namespace pos::purchasing
