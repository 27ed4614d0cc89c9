// Reading a gift card for a charge and taking the charge from it.
#include "accounts/time_parse.hpp"
#include "base/time_text.hpp"
#include "checkout/stored_value_tenders.hpp"
#include "checkout/tender_text.hpp"
#include "customers/gift_card_store.hpp"
#include "db/row_reading.hpp"
#include "db/statement.hpp"

namespace pos::checkout {

Result<GiftCardForCharge> read_gift_card_for_charge(db::Connection& connection, std::int64_t card_id) {
  return db::query_row(connection,
                       "SELECT id, status, COALESCE(expires_at, ''), CASE WHEN current_balance_cents != 0 OR "
                       "current_balance = 0 THEN current_balance_cents ELSE CAST(ROUND(current_balance * 100) AS "
                       "INTEGER) END FROM gift_cards WHERE id = ?1",
                       {card_id}, [](const db::Row& row) -> Result<GiftCardForCharge> {
                         return GiftCardForCharge{.id = TRY(row.get_int64(0)),
                                                  .status = TRY(row.get_text(1)),
                                                  .expires_at = TRY(row.get_text(2)),
                                                  .balance_cents = TRY(row.get_int64(3))};
                       });
}

Result<void> redeem_gift_card(db::Connection& connection, const GiftCardForCharge& card, std::int64_t charge_cents,
                              std::string_view reference, const customers::GiftCardActor& actor,
                              std::chrono::system_clock::time_point now) {
  if (card.status != "active") return refuse("Card is not active");
  if (!card.expires_at.empty()) {
    const auto expires = accounts::parse_rfc3339(card.expires_at);
    if (!expires) return refuse("Card has invalid expiration date");
    if (*expires < now) return refuse("Card has expired");
  }
  if (card.balance_cents < charge_cents) return refuse("Insufficient balance");
  const auto balance = card.balance_cents - charge_cents;
  const std::string_view status = balance == 0 ? "used" : "active";
  return customers::write_gift_card_movement(
      connection, card.id, "redeem", -charge_cents, balance, status,
      customers::GiftCardMovement{.card_id = card.id, .amount = 0, .reference = std::string(reference), .location = "", .cashier = ""},
      actor, now);
}

Result<std::string> select_sale_cashier_name(db::Connection& connection, std::int64_t sale_id) {
  return db::query_row(connection,
                       "SELECT COALESCE((SELECT name FROM users WHERE id = sales.cashier_id), '') FROM sales "
                       "WHERE id = ?1",
                       {sale_id}, db::read_text);
}

}  // namespace pos::checkout
