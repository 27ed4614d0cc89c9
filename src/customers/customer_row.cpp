#include "customers/customer_row.hpp"

#include <cstdint>
#include <string>

#include "db/row_reading.hpp"

namespace pos::customers {
namespace {

Result<std::string> text_or(const db::Row& row, int index, std::string_view fallback) {
  auto text = TRY(row.get_optional_text(index));
  return text ? std::move(*text) : std::string(fallback);
}

}  // namespace

Result<Customer> read_customer_row(const db::Row& row) {
  Customer customer;
  TRY(read_customer_row_into(row, customer));
  return customer;
}

Result<void> read_customer_row_into(const db::Row& row, Customer& customer) {
  customer.id = TRY(row.get_int64(0));
  customer.customer_id = TRY(row.get_text(1));
  customer.name = TRY(row.get_text(2));
  customer.phone = TRY(text_or(row, 3, ""));
  customer.email = TRY(text_or(row, 4, ""));
  customer.address = TRY(text_or(row, 5, ""));
  customer.notes = TRY(text_or(row, 6, ""));
  customer.loyalty_points = TRY(row.get_int64(7));
  customer.total_spent = db::cents_to_amount(TRY(row.get_int64(8)));
  customer.total_orders = TRY(row.get_int64(9));
  customer.tags = TRY(text_or(row, 10, "[]"));
  customer.created_at = TRY(text_or(row, 11, ""));
  customer.updated_at = TRY(text_or(row, 12, ""));
  customer.version = TRY(row.get_int64(13));
  customer.preferred_size = TRY(row.get_optional_text(14));
  customer.preferred_fit = TRY(row.get_optional_text(15));
  customer.customer_tier = TRY(row.get_text(16));
  customer.loyalty_barcode = TRY(row.get_optional_text(17));
  customer.checkout_signal = TRY(row.get_text(18));
  customer.checkout_signal_note = TRY(row.get_text(19));
  customer.phones_json = TRY(row.get_text(20));
  return {};
}

}  // namespace pos::customers
