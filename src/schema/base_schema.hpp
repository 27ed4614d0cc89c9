// The base tables that every start creates (or completes on an older file),
// in the fixed order of the start-up sequence.
#pragma once

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::db {

// Accounts, products, sales, barcodes, batches, pharmacy, variants, phones,
// service orders, electronics and post-commit jobs (the first part of the
// start-up sequence).
Result<void> create_sales_catalog_and_device_tables(Connection& connection);

// Credit, gift cards, lock-outs, time clock, floors, audit, expenses,
// customers, company profile, commercial documents, register shifts, stock
// counts, goods receipts and Z reports (the second part).
Result<void> create_customer_staff_and_document_tables(Connection& connection);

}  // namespace pos::db
