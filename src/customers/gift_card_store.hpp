// Gift cards (tables `gift_cards`, `gift_card_transactions`): create, change,
// delete, list, look up by the typed code, redeem and reload. A balance moves
// only by a redemption or a reload, each with its movement row and an audit
// entry in the same transaction.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "customers/gift_card_records.hpp"
#include "db/database.hpp"

namespace pos::customers {

struct NewGiftCard {
  std::string code;  // as typed; kept only masked and as its keyed hash
  std::string pin;   // blank: the card has no PIN
  double initial_value = 0;
  std::string currency;
  std::string purchaser_name;
  std::string purchaser_contact;
  std::string recipient_name;
  std::string recipient_email;
  std::string message;
  std::string expires_at;
};

// What the holder presents and where the movement happens.
struct GiftCardMovement {
  std::int64_t card_id = 0;
  double amount = 0;
  std::string reference;
  std::string location;
  std::string cashier;  // the caller's text, kept as a note on the movement
};

// The signed-in user who moves a balance, for the audit entry.
struct GiftCardActor {
  std::optional<std::int64_t> id;
  std::string name;
};

// One movement of a card inside the caller's transaction, every road alike
// (the gift-card commands and the checkout's gift-card tender): the card's
// new balance and status, the movement row and the audit entry. `amount_cents`
// is signed (a redemption is negative).
Result<void> write_gift_card_movement(db::Connection& connection, std::int64_t card_id, std::string_view type,
                                      std::int64_t amount_cents, std::int64_t balance_cents, std::string_view status,
                                      const GiftCardMovement& movement, const GiftCardActor& actor,
                                      std::chrono::system_clock::time_point now);

Result<std::int64_t> create_gift_card(db::Database& db, const std::filesystem::path& data_dir, const NewGiftCard& card,
                                      std::chrono::system_clock::time_point now);

// Sets the status; `current_balance` must be the card's balance, since only a
// redemption or a reload may change it.
Result<void> update_gift_card(db::Database& db, std::int64_t id, double current_balance, std::string_view status,
                              std::chrono::system_clock::time_point now);

// The card and its movements, together.
Result<void> delete_gift_card(db::Database& db, std::int64_t id);

Result<std::vector<GiftCard>> list_gift_cards(db::Database& db);

// The card whose code is `code` (as typed); none when no card has it. A card
// with a PIN is answered only to the holder of the PIN.
Result<std::optional<GiftCard>> find_gift_card_by_code(db::Database& db, const std::filesystem::path& data_dir,
                                                       std::string_view code, std::string_view pin);

// The new balance in currency units.
Result<double> redeem_gift_card_atomic(db::Database& db, const std::filesystem::path& data_dir,
                                       const GiftCardMovement& movement, std::string_view code, std::string_view pin,
                                       const GiftCardActor& actor, std::chrono::system_clock::time_point now);
Result<double> reload_gift_card_atomic(db::Database& db, const GiftCardMovement& movement, const GiftCardActor& actor,
                                       std::chrono::system_clock::time_point now);

// A movement row as the caller gives it; the card is not changed.
Result<std::int64_t> add_gift_card_transaction(db::Database& db, std::int64_t card_id, std::string_view type,
                                               double amount, double balance_after, std::string_view reference,
                                               std::string_view location, std::string_view cashier);

Result<std::vector<GiftCardTransaction>> list_gift_card_transactions(db::Database& db, std::int64_t card_id);

}  // namespace pos::customers
