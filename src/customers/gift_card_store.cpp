#include "customers/gift_card_store.hpp"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "accounts/audit_log_store.hpp"
#include "accounts/time_parse.hpp"
#include "base/time_text.hpp"
#include "customers/gift_card_code.hpp"
#include "customers/gift_card_proof.hpp"
#include "db/db_error.hpp"
#include "db/row_reading.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"
#include "json/value.hpp"
#include "json/writer.hpp"

namespace pos::customers {
namespace {

// Rows older than integer money may hold only the real amount.
#define POS_GIFT_CENTS_SQL(column) \
  "CASE WHEN " column "_cents != 0 OR " column " = 0 THEN " column "_cents ELSE CAST(ROUND(" column \
  " * 100) AS INTEGER) END"

// The secrets are never read into an answer: both hash columns answer "".
// Nullable texts read as "", so one old row never stops the list.
constexpr std::string_view kCardColumns =
    "SELECT id, code, '', '', " POS_GIFT_CENTS_SQL("initial_value") ", " POS_GIFT_CENTS_SQL("current_balance")
    ", currency, status, COALESCE(purchaser_name, ''), COALESCE(purchaser_contact, ''), "
    "COALESCE(recipient_name, ''), COALESCE(recipient_email, ''), COALESCE(message, ''), COALESCE(expires_at, ''), "
    "COALESCE(activated_at, ''), COALESCE(created_at, ''), COALESCE(updated_at, '') FROM gift_cards ";

Result<GiftCard> read_card(const db::Row& row) {
  GiftCard card;
  card.id = TRY(row.get_int64(0));
  card.code = TRY(row.get_text(1));
  card.initial_value = db::cents_to_amount(TRY(row.get_int64(4)));
  card.current_balance = db::cents_to_amount(TRY(row.get_int64(5)));
  card.currency = TRY(row.get_text(6));
  card.status = TRY(row.get_text(7));
  card.purchaser_name = TRY(row.get_text(8));
  card.purchaser_contact = TRY(row.get_text(9));
  card.recipient_name = TRY(row.get_text(10));
  card.recipient_email = TRY(row.get_text(11));
  card.message = TRY(row.get_text(12));
  card.expires_at = TRY(row.get_text(13));
  card.activated_at = TRY(row.get_text(14));
  card.created_at = TRY(row.get_text(15));
  card.updated_at = TRY(row.get_text(16));
  return card;
}

Result<GiftCardTransaction> read_movement(const db::Row& row) {
  GiftCardTransaction movement;
  movement.id = TRY(row.get_int64(0));
  movement.card_id = TRY(row.get_int64(1));
  movement.type = TRY(row.get_text(2));
  movement.amount = db::cents_to_amount(TRY(row.get_int64(3)));
  movement.balance_after = db::cents_to_amount(TRY(row.get_int64(4)));
  movement.reference = TRY(row.get_text(5));
  movement.location = TRY(row.get_text(6));
  movement.cashier = TRY(row.get_text(7));
  movement.created_at = TRY(row.get_text(8));
  return movement;
}

std::unexpected<Error> refuse(std::string_view message) {
  return std::unexpected(db::invalid_parameter_error(message));
}

// Shortest form of an amount in cents: 2000 is "20", 2050 is "20.5".
std::string amount_text(std::int64_t cents) {
  const bool negative = cents < 0;
  const auto magnitude = negative ? -static_cast<unsigned long long>(cents) : static_cast<unsigned long long>(cents);
  std::string text = fmt::format("{}{}", negative ? "-" : "", magnitude / 100);
  const auto fraction = magnitude % 100;
  if (fraction == 0) return text;
  return fraction % 10 == 0 ? fmt::format("{}.{}", text, fraction / 10) : fmt::format("{}.{:02}", text, fraction);
}

struct CardState {
  std::string status;
  std::string expires_at;
  std::string code_hash;
  std::string pin_hash;
  std::int64_t balance_cents = 0;
};

Result<CardState> read_card_state(db::Connection& connection, std::int64_t card_id) {
  return db::query_row(connection,
                       "SELECT status, COALESCE(expires_at, ''), code_hash, COALESCE(pin_hash, ''), "
                       POS_GIFT_CENTS_SQL("current_balance") " FROM gift_cards WHERE id = ?1",
                       {card_id}, [](const db::Row& row) -> Result<CardState> {
                         return CardState{TRY(row.get_text(0)), TRY(row.get_text(1)), TRY(row.get_text(2)),
                                          TRY(row.get_text(3)), TRY(row.get_int64(4))};
                       });
}

enum class Expiry { Open, Invalid, Passed };

Expiry expiry_at(std::string_view expires_at, std::chrono::system_clock::time_point now) {
  if (expires_at.empty()) return Expiry::Open;
  const auto instant = accounts::parse_rfc3339(expires_at);
  if (!instant) return Expiry::Invalid;
  return *instant < now ? Expiry::Passed : Expiry::Open;
}

bool positive_amount(double amount) { return std::isfinite(amount) && amount > 0; }

}  // namespace

// One movement row, the card's new balance and status, and the audit entry.
Result<void> write_gift_card_movement(db::Connection& connection, std::int64_t card_id, std::string_view type,
                            std::int64_t amount_cents, std::int64_t balance_cents, std::string_view status,
                            const GiftCardMovement& movement, const GiftCardActor& actor,
                            std::chrono::system_clock::time_point now) {
  const auto changed = TRY(db::conn_execute(
      connection,
      "UPDATE gift_cards SET current_balance=?1, current_balance_cents=?2, status=?3, updated_at=?4 WHERE id=?5",
      {db::cents_to_amount(balance_cents), balance_cents, status, rfc3339_utc(now), card_id}));
  if (changed != 1) return std::unexpected(db::no_rows_error());
  TRY(db::conn_execute(connection,
                       "INSERT INTO gift_card_transactions (card_id, type, amount, amount_cents, balance_after, "
                       "balance_after_cents, reference, location, cashier) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                       {card_id, type, db::cents_to_amount(amount_cents), amount_cents,
                        db::cents_to_amount(balance_cents), balance_cents, movement.reference, movement.location,
                        movement.cashier}));
  const bool redeemed = type == "redeem";
  const auto values = json::Value::object({{"amount_cents", amount_cents},
                                           {"balance_after_cents", balance_cents},
                                           {"cashier", movement.cashier},
                                           {"reference", movement.reference},
                                           {"status", std::string(status)}});
  TRY(accounts::insert_audit_log_entry(
      connection,
      accounts::AuditRow{.action = redeemed ? "gift_card.redeemed" : "gift_card.reloaded",
                         .user = actor.name,
                         .details = fmt::format("{} {} {} gift card #{}", redeemed ? "Redeemed" : "Reloaded",
                                                amount_text(redeemed ? -amount_cents : amount_cents),
                                                redeemed ? "from" : "onto", card_id),
                         .entity_type = "gift_card",
                         .entity_id = std::to_string(card_id),
                         .new_value = json::json_value_to_text(values)},
      now));
  return {};
}

Result<std::int64_t> create_gift_card(db::Database& db, const std::filesystem::path& data_dir, const NewGiftCard& card,
                                      std::chrono::system_clock::time_point now) {
  if (typed_gift_card_code(card.code).empty()) return refuse("Gift card code is required");
  const auto code_hash = TRY(gift_card_code_hash(data_dir, card.code));
  const auto pin_hash = TRY(gift_card_pin_hash(card.pin));
  const auto cents = db::amount_to_cents(card.initial_value);
  const auto stamp = rfc3339_utc(now);
  auto guard = TRY(db.conn());
  TRY(db::conn_execute(*guard,
                       "INSERT INTO gift_cards (code, code_hash, pin_hash, initial_value, initial_value_cents, "
                       "current_balance, current_balance_cents, currency, status, purchaser_name, purchaser_contact, "
                       "recipient_name, recipient_email, message, expires_at, activated_at, created_at, updated_at) "
                       "VALUES (?1,?2,?3,?4,?5,?4,?5,?6,'active',?7,?8,?9,?10,?11,?12,?13,?13,?13)",
                       {mask_gift_card_code(card.code), code_hash, pin_hash, card.initial_value, cents, card.currency,
                        card.purchaser_name, card.purchaser_contact, card.recipient_name, card.recipient_email,
                        card.message, card.expires_at, stamp}));
  return db::last_insert_rowid(*guard);
}

Result<void> update_gift_card(db::Database& db, std::int64_t id, double current_balance, std::string_view status,
                              std::chrono::system_clock::time_point now) {
  const auto cents = db::amount_to_cents(current_balance);
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  const auto balance = TRY(db::query_row(*guard, "SELECT " POS_GIFT_CENTS_SQL("current_balance")
                                                 " FROM gift_cards WHERE id = ?1",
                                         {id}, db::read_int64));
  if (balance != cents) return refuse("Gift card balance changes only through redemption or reload");
  TRY(db::conn_execute(*guard, "UPDATE gift_cards SET status=?1, updated_at=?2 WHERE id=?3",
                       {status, rfc3339_utc(now), id}));
  return tx.commit();
}

Result<void> delete_gift_card(db::Database& db, std::int64_t id) {
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  TRY(db::conn_execute(*guard, "DELETE FROM gift_card_transactions WHERE card_id=?1", {id}));
  if (TRY(db::conn_execute(*guard, "DELETE FROM gift_cards WHERE id=?1", {id})) != 1)
    return std::unexpected(db::no_rows_error());
  return tx.commit();
}

Result<std::vector<GiftCard>> list_gift_cards(db::Database& db) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard, std::string(kCardColumns) + "ORDER BY created_at DESC", {}, read_card);
}

Result<std::optional<GiftCard>> find_gift_card_by_code(db::Database& db, const std::filesystem::path& data_dir,
                                                       std::string_view code, std::string_view pin) {
  if (typed_gift_card_code(code).empty()) return std::optional<GiftCard>();
  const auto code_hash = TRY(gift_card_code_hash(data_dir, code));
  auto guard = TRY(db.conn());
  const auto pin_hash = TRY(db::query_optional_row(
      *guard, "SELECT COALESCE(pin_hash, '') FROM gift_cards WHERE code_hash=?1", {code_hash}, db::read_text));
  if (!pin_hash) return std::optional<GiftCard>();
  TRY(check_gift_card_proof(code_hash, pin, code_hash, *pin_hash));
  return db::query_optional_row(*guard, std::string(kCardColumns) + "WHERE code_hash=?1", {code_hash}, read_card);
}

Result<double> redeem_gift_card_atomic(db::Database& db, const std::filesystem::path& data_dir,
                                       const GiftCardMovement& movement, std::string_view code, std::string_view pin,
                                       const GiftCardActor& actor, std::chrono::system_clock::time_point now) {
  const auto amount_cents = db::amount_to_cents(movement.amount);
  if (!positive_amount(movement.amount) || amount_cents < 1)
    return refuse("Gift card redemption amount must be positive");
  // A wrong code is refused only once the card is known to exist, as the
  // checkout does; the key is read before the connection is taken.
  const auto presented = presented_code_hash(code, data_dir);
  auto guard = TRY(db.conn());
  auto& connection = *guard;
  const auto card = TRY(read_card_state(connection, movement.card_id));
  // The holder is proven before anything about the card is told or changed.
  TRY(check_gift_card_proof(TRY(presented), pin, card.code_hash, card.pin_hash));
  if (card.status != "active") return refuse("Card is not active");
  switch (expiry_at(card.expires_at, now)) {
    case Expiry::Open:
      break;
    case Expiry::Invalid:
      return refuse("Card has invalid expiration date");
    case Expiry::Passed:
      // The mark stays although the redemption fails.
      TRY(db::conn_execute(connection, "UPDATE gift_cards SET status='expired', updated_at=?1 WHERE id=?2",
                           {rfc3339_utc(now), movement.card_id}));
      return refuse("Card has expired");
  }
  auto tx = TRY(db::Transaction::immediate(connection));
  const auto balance = TRY(read_card_state(connection, movement.card_id)).balance_cents;
  if (balance < amount_cents) return refuse("Insufficient balance");
  const auto after = balance - amount_cents;
  TRY(write_gift_card_movement(connection, movement.card_id, "redeem", -amount_cents, after, after < 1 ? "used" : "active",
                     movement, actor, now));
  TRY(tx.commit());
  return db::cents_to_amount(after);
}

Result<double> reload_gift_card_atomic(db::Database& db, const GiftCardMovement& movement, const GiftCardActor& actor,
                                       std::chrono::system_clock::time_point now) {
  const auto amount_cents = db::amount_to_cents(movement.amount);
  if (!positive_amount(movement.amount) || amount_cents < 1) return refuse("Gift card reload amount must be positive");
  auto guard = TRY(db.conn());
  auto& connection = *guard;
  auto tx = TRY(db::Transaction::immediate(connection));
  const auto card = TRY(read_card_state(connection, movement.card_id));
  switch (expiry_at(card.expires_at, now)) {
    case Expiry::Open:
      break;
    case Expiry::Invalid:
      return refuse("Card has invalid expiration date");
    case Expiry::Passed:
      return refuse("Card has expired");
  }
  std::int64_t after = 0;
  if (amount_cents == std::numeric_limits<std::int64_t>::max() ||
      __builtin_add_overflow(card.balance_cents, amount_cents, &after))
    return refuse("Gift card reload amount is too large");
  TRY(write_gift_card_movement(connection, movement.card_id, "reload", amount_cents, after, "active", movement, actor, now));
  TRY(tx.commit());
  return db::cents_to_amount(after);
}

Result<std::int64_t> add_gift_card_transaction(db::Database& db, std::int64_t card_id, std::string_view type,
                                               double amount, double balance_after, std::string_view reference,
                                               std::string_view location, std::string_view cashier) {
  auto guard = TRY(db.conn());
  TRY(db::conn_execute(*guard,
                       "INSERT INTO gift_card_transactions (card_id, type, amount, amount_cents, balance_after, "
                       "balance_after_cents, reference, location, cashier) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                       {card_id, type, amount, db::amount_to_cents(amount), balance_after,
                        db::amount_to_cents(balance_after), reference, location, cashier}));
  return db::last_insert_rowid(*guard);
}

Result<std::vector<GiftCardTransaction>> list_gift_card_transactions(db::Database& db, std::int64_t card_id) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard,
                        "SELECT id, card_id, type, " POS_GIFT_CENTS_SQL("amount") ", " POS_GIFT_CENTS_SQL(
                            "balance_after") ", COALESCE(reference, ''), COALESCE(location, ''), "
                        "COALESCE(cashier, ''), COALESCE(created_at, '') FROM gift_card_transactions "
                        "WHERE card_id=?1 ORDER BY created_at DESC, id DESC",
                        {card_id}, read_movement);
}

}  // namespace pos::customers
