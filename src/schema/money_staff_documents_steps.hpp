// The statements of the second part of the start-up sequence, one list per
// family of tables, in the order the sequence runs them.
#pragma once

#include <span>

#include "schema/base_tables_steps.hpp"

namespace pos::db::base_tables {

// Customer credit, gift cards, PIN lock-outs, time clock, floors and
// reservations, audit log, expenses, customers.
std::span<const SchemaStep> credit_staff_and_customer_steps();
// The company profile (with its single seeded row) and commercial documents.
std::span<const SchemaStep> company_and_document_steps();
// Register shifts and cash movements, stock adjustments and counts, goods
// receipts, Z reports.
std::span<const SchemaStep> register_and_stock_steps();

}  // namespace pos::db::base_tables
