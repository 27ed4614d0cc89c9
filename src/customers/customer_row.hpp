// The customer row: the select list every customer lookup uses and the
// reader that turns one of its rows into a `Customer`. The reader reads by
// position, so the list stays here beside it.
#pragma once

#include <string_view>

#include "base/result.hpp"
#include "customers/customer_record.hpp"
#include "db/statement.hpp"

namespace pos::customers {

// "SELECT " + this + " FROM customers ...". Spending leaves the database as
// cents: the cents column, or for an older row that only kept the real total,
// that total times 100 rounded.
inline constexpr std::string_view kCustomerColumns =
    "id, customer_id, name, phone, email, address, notes, loyalty_points, "
    "CASE WHEN total_spent_cents != 0 OR total_spent = 0 THEN total_spent_cents "
    "ELSE CAST(ROUND(total_spent * 100) AS INTEGER) END, "
    "total_orders, tags, created_at, updated_at, COALESCE(version, 1), preferred_size, preferred_fit, "
    "COALESCE(customer_tier, 'retail'), loyalty_barcode, COALESCE(checkout_signal, 'none'), "
    "COALESCE(checkout_signal_note, ''), COALESCE(phones_json, '[]')";

// One row over kCustomerColumns. The contact texts, the notes, the tags and
// the two stamps may be NULL in rows older than their defaults: they read as
// the column's default ("" for texts and stamps, "[]" for the tags), so one
// old row never blanks a whole list. A value of the wrong storage class fails
// the row.
Result<Customer> read_customer_row(const db::Row& row);
// The same into a customer the caller holds, so a long list is filled in
// place rather than moved row by row.
Result<void> read_customer_row_into(const db::Row& row, Customer& customer);

}  // namespace pos::customers
