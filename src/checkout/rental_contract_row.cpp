#include "checkout/rental_contract_row.hpp"

namespace pos::checkout {

Result<RentalContract> rental_contract_from_row(const db::Row& row) {
  RentalContract c;
  c.id = TRY(row.get_int64(0));
  c.customer_id = TRY(row.get_optional_text(1));
  c.product_barcode = TRY(row.get_text(2));
  c.variant_id = TRY(row.get_optional_int64(3));
  c.size_label = TRY(row.get_optional_text(4));
  c.deposit_amount_cents = TRY(row.get_int64(5));
  c.rental_price_cents = TRY(row.get_int64(6));
  c.rented_at = TRY(row.get_text(7));
  c.due_at = TRY(row.get_text(8));
  c.returned_at = TRY(row.get_optional_text(9));
  c.late_fee_cents = TRY(row.get_optional_int64(10));
  c.id_hold_type = TRY(row.get_optional_text(11));
  c.id_hold_number = TRY(row.get_optional_text(12));
  c.condition_out_notes = TRY(row.get_optional_text(13));
  c.condition_in_notes = TRY(row.get_optional_text(14));
  c.alteration_notes = TRY(row.get_optional_text(15));
  c.status = TRY(row.get_text(16));
  c.damage_deduction_cents = TRY(row.get_int64(17));
  c.refund_cents = TRY(row.get_int64(18));
  c.balance_due_cents = TRY(row.get_int64(19));
  c.amount_collected_cents = TRY(row.get_int64(20));
  c.payment_method = TRY(row.get_optional_text(21));
  c.checkout_sale_id = TRY(row.get_optional_int64(22));
  c.deposit_hold_type = TRY(row.get_text(23));
  c.deposit_hold_notes = TRY(row.get_optional_text(24));
  c.image_url = TRY(row.get_optional_text(25));
  c.created_at = TRY(row.get_optional_text(26));
  c.updated_at = TRY(row.get_optional_text(27));
  return c;
}

}  // namespace pos::checkout
