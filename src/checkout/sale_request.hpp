// Everything the sale-creation transaction is given. The checkout commands
// and the terminal API read each member from its own camelCase argument.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "checkout/batch_decrement.hpp"
#include "checkout/pharmacy_records.hpp"
#include "checkout/post_commit_jobs.hpp"
#include "checkout/sale_item.hpp"
#include "checkout/tax_snapshot.hpp"
#include "checkout/tender_records.hpp"
#include "json/value.hpp"

namespace pos::checkout {

struct SaleRequest {
  std::string device_id;                                   // deviceId
  std::vector<SaleItem> items;                             // items
  std::optional<std::int64_t> cashier_id;                  // cashierId
  std::optional<std::string> payment_method;               // paymentMethod
  std::optional<double> discount_amount;                   // discountAmount
  std::optional<std::string> discount_type;                // discountType
  std::optional<double> tax_amount;                        // taxAmount
  std::optional<double> amount_received;                   // amountReceived
  std::optional<double> change_given;                      // changeGiven
  std::optional<double> subtotal;                          // subtotal
  std::optional<double> tip_amount;                        // tipAmount
  std::optional<std::vector<SplitPaymentAllocation>> split_payments;  // splitPayments
  std::optional<std::int64_t> gift_card_id;                // giftCardId
  std::optional<std::string> gift_card_hash;               // giftCardHash (the typed code)
  std::optional<std::string> gift_card_pin;                // giftCardPin
  std::optional<std::string> credit_customer_id;           // creditCustomerId
  std::optional<std::string> credit_customer_name;         // creditCustomerName
  std::optional<std::int64_t> applied_gift_card_id;        // appliedGiftCardId
  std::optional<std::string> applied_gift_card_hash;       // appliedGiftCardHash (the typed code)
  std::optional<std::string> applied_gift_card_pin;        // appliedGiftCardPin
  std::optional<double> applied_gift_card_amount;          // appliedGiftCardAmount
  std::optional<std::string> request_id;                   // requestId
  std::optional<std::vector<BatchDecrement>> batch_decrements;                       // batchDecrements
  std::optional<std::vector<ControlledSubstanceLog>> controlled_substance_entries;   // controlledSubstanceEntries
  std::optional<std::vector<PrescriptionRefillEntry>> prescription_refills;         // prescriptionRefills
  std::optional<std::int64_t> patient_id;                  // patientId
  std::optional<std::int64_t> mutuelle_id;                 // mutuelleId
  std::optional<std::string> mutuelle_card_number;         // mutuelleCardNumber
  std::optional<std::int64_t> pharmacist_id;               // pharmacistId
  std::optional<std::string> pharmacist_license_number;    // pharmacistLicenseNumber
  std::vector<PendingPostCommitJob> post_commit_jobs;      // postCommitJobs
  std::optional<double> trade_in_amount;                   // tradeInAmount
  std::optional<json::Value> phone_exchange_deal;          // phoneExchangeDeal
  std::optional<std::string> phone_exchange_deal_idempotency_key;  // phoneExchangeDealIdempotencyKey
  std::optional<std::int64_t> phone_exchange_deal_actor_user_id;   // phoneExchangeDealActorUserId
  std::optional<std::string> phone_exchange_deal_actor_name;       // phoneExchangeDealActorName
  std::optional<std::string> customer_id;                  // customerId
  std::optional<SaleTaxSnapshot> tax_snapshot;             // taxSnapshot
  // The shop's data folder, whose key checks a gift card's code (not an argument).
  std::filesystem::path data_dir;
};

}  // namespace pos::checkout
