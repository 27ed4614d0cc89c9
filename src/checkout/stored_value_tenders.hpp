// Gift cards and store credit as tenders of a sale: what each card must carry,
// and the charge of one card, inside the sale's transaction.
#pragma once

#include "customers/gift_card_store.hpp"

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::checkout {

// What one card carries for one sale: every source naming the card adds up
// here, and they must all present the same proof.
struct GiftCardCharge {
  std::int64_t card_id = 0;
  std::int64_t amount_cents = 0;
  std::string presented;  // the code the holder typed, trimmed
  std::string pin;        // the card's PIN as typed; empty when none was given
};
using GiftCardCharges = std::map<std::int64_t, GiftCardCharge>;

// Adds one source (`label` names it in the refusal) to the charges. Sources
// naming one card must agree on its code and on its PIN where they give one.
Result<void> add_gift_card_charge(GiftCardCharges& charges, std::int64_t card_id, std::int64_t amount_cents,
                                  const std::optional<std::string>& presented, std::string_view label,
                                  const std::optional<std::string>& pin = std::nullopt);

// A card as a charge reads it.
struct GiftCardForCharge {
  std::int64_t id = 0;
  std::string status;
  std::string expires_at;  // empty: never expires
  std::int64_t balance_cents = 0;
};

// The no-row failure when the card does not exist.
Result<GiftCardForCharge> read_gift_card_for_charge(db::Connection& connection, std::int64_t card_id);

// Takes `charge_cents` from a card whose holder is already proven: the card
// must be active, not expired at `now` and hold enough; then its balance and
// status, one "redeem" movement and its audit entry (by `actor`) are written.
Result<void> redeem_gift_card(db::Connection& connection, const GiftCardForCharge& card, std::int64_t charge_cents,
                              std::string_view reference, const customers::GiftCardActor& actor,
                              std::chrono::system_clock::time_point now);

// The name of the sale's cashier; empty when the sale or the user is missing.
Result<std::string> select_sale_cashier_name(db::Connection& connection, std::int64_t sale_id);

}  // namespace pos::checkout
