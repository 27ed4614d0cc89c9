// Gift cards and store credit as tenders: works out what each card and the
// credit account carry, checks each again under the sale's transaction and
// writes the new balances with one movement each.
#include "checkout/stored_value_tenders.hpp"
#include "checkout/cents.hpp"

#include <ctime>
#include <fmt/format.h>
#include <limits>

#include "checkout/tender_stages.hpp"
#include "checkout/tender_text.hpp"
#include "customers/gift_card_proof.hpp"
#include "customers/store_credit_store.hpp"
#include "db/value_helpers.hpp"

namespace pos::checkout {
namespace {

// The credit account keeps local wall-clock times.
std::string local_time_text(std::chrono::system_clock::time_point at) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

struct TenderCharges {
  GiftCardCharges cards;
  std::int64_t credit_cents = 0;
};

Result<TenderCharges> charges_of(const SaleRequest& request, std::string_view payment_method,
                                 std::int64_t tender_due, const std::vector<ValidatedSplit>& splits,
                                 std::int64_t gift_cents) {
  TenderCharges charges;
  if (gift_cents > 0) {
    if (!request.applied_gift_card_id) return refuse("Applied gift card amount provided without a card id");
    TRY(add_gift_card_charge(charges.cards, *request.applied_gift_card_id, gift_cents,
                             request.applied_gift_card_hash, "Applied gift card", request.applied_gift_card_pin));
  }
  // An empty list of splits settles as a single tender, as it does for the
  // sale row: otherwise a "credit" sale sent with an empty list would be
  // recorded as credit that no account carries.
  if (!splits.empty()) {
    std::int64_t card_cents = 0;
    for (const auto& split : splits) {
      if (split.method == "gift_card") card_cents = saturating_add(card_cents, split.amount_cents);
      if (split.method == "credit") charges.credit_cents = saturating_add(charges.credit_cents, split.amount_cents);
    }
    if (card_cents > 0) {
      if (!request.gift_card_id) return refuse("Gift card split payment requires a verified gift card");
      TRY(add_gift_card_charge(charges.cards, *request.gift_card_id, card_cents, request.gift_card_hash,
                               "Gift card split payment", request.gift_card_pin));
    }
    return charges;
  }
  const auto method = normalize_payment_method(payment_method);
  if (method == "gift_card" && tender_due > 0) {
    if (!request.gift_card_id) return refuse("Gift card payment requires a verified gift card");
    TRY(add_gift_card_charge(charges.cards, *request.gift_card_id, tender_due, request.gift_card_hash,
                             "Gift card payment", request.gift_card_pin));
  } else if (method == "credit") {
    charges.credit_cents = tender_due;
  }
  return charges;
}

Result<void> charge_credit_account(db::Connection& connection, const SaleRequest& request, std::int64_t sale_id,
                                   std::int64_t charge_cents, const std::string& reference,
                                   std::chrono::system_clock::time_point now) {
  const auto customer_id = db::non_blank_text(request.credit_customer_id);
  if (!customer_id) return refuse("Credit split payment requires a selected customer credit account");
  const auto account = TRY(customers::select_customer_credit_balance(connection, *customer_id));
  if (account.status != "active") return refuse("Credit account is not active");
  std::int64_t owed = 0;
  if (account.limit_cents > 0 &&
      (__builtin_add_overflow(account.balance_cents, charge_cents, &owed) || owed > account.limit_cents))
    return refuse(fmt::format("Exceeds credit limit ({})", cents_text(account.limit_cents)));
  const auto changed = TRY(customers::charge_customer_credit(connection, account.id, charge_cents, local_time_text(now)));
  if (changed != 1) return refuse("Credit balance changed before this sale could be settled");
  const auto name = db::non_blank_text(request.credit_customer_name).value_or(account.customer_name);
  return customers::insert_credit_charge(connection,
                                         {.credit_id = account.id,
                                          .amount_cents = charge_cents,
                                          .reference = reference,
                                          .sale_id = sale_id,
                                          .notes = "Checkout sale for " + name,
                                          .recorded_by = select_sale_cashier_name(connection, sale_id).value_or("")});
}

}  // namespace

Result<void> add_gift_card_charge(GiftCardCharges& charges, std::int64_t card_id, std::int64_t amount_cents,
                                  const std::optional<std::string>& presented, std::string_view label,
                                  const std::optional<std::string>& pin) {
  const auto proof = presented ? db::trim_unicode(*presented) : std::string_view();
  if (proof.empty()) return refuse(fmt::format("{} requires a verified gift card hash", label));
  const std::string typed_pin = pin.value_or("");
  auto [entry, inserted] =
      charges.try_emplace(card_id, GiftCardCharge{card_id, amount_cents, std::string(proof), typed_pin});
  if (inserted) return {};
  entry->second.amount_cents = saturating_add(entry->second.amount_cents, amount_cents);
  if (entry->second.presented != proof) {
    entry->second.presented.clear();
    return refuse("Conflicting gift card verification hashes");
  }
  if (!typed_pin.empty()) {
    if (!entry->second.pin.empty() && entry->second.pin != typed_pin) {
      entry->second.presented.clear();
      return refuse("Conflicting gift card PINs");
    }
    entry->second.pin = typed_pin;
  }
  return {};
}

Result<void> apply_stored_value_tenders(db::Connection& connection, const SaleRequest& request, std::int64_t sale_id,
                                        std::string_view payment_method, std::int64_t amount_due_cents,
                                        const std::vector<ValidatedSplit>& splits, std::int64_t gift_cents,
                                        std::int64_t trade_cents) {
  std::int64_t covered = 0;
  if (__builtin_add_overflow(gift_cents, trade_cents, &covered) || amount_due_cents < covered)
    return refuse("Applied gift card and trade-in cannot exceed customer tender due");
  const auto tender_due = amount_due_cents - covered;
  const auto charges = TRY(charges_of(request, payment_method, tender_due, splits, gift_cents));

  const auto now = std::chrono::system_clock::now();
  const auto reference = "Sale #" + std::to_string(sale_id);
  std::optional<customers::GiftCardActor> cashier;
  for (const auto& [card_id, charge] : charges.cards) {
    if (charge.amount_cents < 1) continue;
    if (!cashier) cashier = customers::GiftCardActor{request.cashier_id, TRY(select_sale_cashier_name(connection, sale_id))};
    const auto card = TRY(read_gift_card_for_charge(connection, card_id));
    TRY(customers::verify_gift_card_holder(connection, card_id, charge.presented, charge.pin, request.data_dir));
    TRY(redeem_gift_card(connection, card, charge.amount_cents, reference, *cashier, now));
  }
  if (charges.credit_cents >= 1)
    TRY(charge_credit_account(connection, request, sale_id, charges.credit_cents, reference, now));
  return {};
}

}  // namespace pos::checkout
