// Gift cards and their balance movements as the commands answer them. The
// code is answered masked; the code hash and PIN hash are always "".
#pragma once

#include <cstdint>
#include <string>

#include "json/json.hpp"

namespace pos::customers {

struct GiftCard {
  std::int64_t id = 0;
  std::string code;
  std::string code_hash;
  std::string pin_hash;
  double initial_value = 0;
  double current_balance = 0;
  std::string currency;
  std::string status;
  std::string purchaser_name;
  std::string purchaser_contact;
  std::string recipient_name;
  std::string recipient_email;
  std::string message;
  std::string expires_at;
  std::string activated_at;
  std::string created_at;
  std::string updated_at;
};
POS_RECORD(GiftCard, "GiftCard",
           field("id", &GiftCard::id, required),
           field("code", &GiftCard::code, required),
           field("code_hash", &GiftCard::code_hash, required),
           field("pin_hash", &GiftCard::pin_hash, required),
           field("initial_value", &GiftCard::initial_value, required),
           field("current_balance", &GiftCard::current_balance, required),
           field("currency", &GiftCard::currency, required),
           field("status", &GiftCard::status, required),
           field("purchaser_name", &GiftCard::purchaser_name, required),
           field("purchaser_contact", &GiftCard::purchaser_contact, required),
           field("recipient_name", &GiftCard::recipient_name, required),
           field("recipient_email", &GiftCard::recipient_email, required),
           field("message", &GiftCard::message, required),
           field("expires_at", &GiftCard::expires_at, required),
           field("activated_at", &GiftCard::activated_at, required),
           field("created_at", &GiftCard::created_at, required),
           field("updated_at", &GiftCard::updated_at, required));

struct GiftCardTransaction {
  std::int64_t id = 0;
  std::int64_t card_id = 0;
  std::string type;
  double amount = 0;
  double balance_after = 0;
  std::string reference;
  std::string location;
  std::string cashier;
  std::string created_at;
};
POS_RECORD(GiftCardTransaction, "GiftCardTransaction",
           field("id", &GiftCardTransaction::id, required),
           field("card_id", &GiftCardTransaction::card_id, required),
           field("type", &GiftCardTransaction::type, required),
           field("amount", &GiftCardTransaction::amount, required),
           field("balance_after", &GiftCardTransaction::balance_after, required),
           field("reference", &GiftCardTransaction::reference, required),
           field("location", &GiftCardTransaction::location, required),
           field("cashier", &GiftCardTransaction::cashier, required),
           field("created_at", &GiftCardTransaction::created_at, required));

}  // namespace pos::customers
