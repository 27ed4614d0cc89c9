// Elements of the arrays that list commands answer, each declared once in its
// exact key order. Every key is always written; an absent value is null.
// Money stays integer cents; the 32-bit quantities are held as 32 bits so a
// reader refuses what the column type could never have held.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/json.hpp"

namespace pos::app {

// A supplier of the supplier list, ordered by name.
struct SupplierSummary {
  std::int64_t id = 0;
  std::string name;
  std::optional<std::string> phone;
  std::optional<std::string> email;
  std::optional<std::string> notes;
  std::string created_at;

  friend bool operator==(const SupplierSummary&, const SupplierSummary&) = default;
};
POS_RECORD(SupplierSummary, "SupplierSummary",
           field("id", &SupplierSummary::id, required),
           field("name", &SupplierSummary::name, required),
           field("phone", &SupplierSummary::phone, optional),
           field("email", &SupplierSummary::email, optional),
           field("notes", &SupplierSummary::notes, optional),
           field("created_at", &SupplierSummary::created_at, required));

// A return of goods to a supplier.
struct SupplierRma {
  std::int64_t id = 0;
  std::string rma_number;
  std::optional<std::int64_t> supplier_id;
  std::optional<std::string> product_barcode;
  std::optional<std::string> product_name;
  std::int32_t qty = 0;
  std::optional<std::string> reason;
  std::string status;
  std::string opened_at;
  std::optional<std::string> closed_at;
  std::optional<std::string> notes;
  std::optional<std::int64_t> refund_cents;
  bool restocked = false;

  friend bool operator==(const SupplierRma&, const SupplierRma&) = default;
};
POS_RECORD(SupplierRma, "SupplierRma",
           field("id", &SupplierRma::id, required),
           field("rma_number", &SupplierRma::rma_number, required),
           field("supplier_id", &SupplierRma::supplier_id, optional),
           field("product_barcode", &SupplierRma::product_barcode, optional),
           field("product_name", &SupplierRma::product_name, optional),
           field("qty", &SupplierRma::qty, required),
           field("reason", &SupplierRma::reason, optional),
           field("status", &SupplierRma::status, required),
           field("opened_at", &SupplierRma::opened_at, required),
           field("closed_at", &SupplierRma::closed_at, optional),
           field("notes", &SupplierRma::notes, optional),
           field("refund_cents", &SupplierRma::refund_cents, optional),
           field("restocked", &SupplierRma::restocked, required));

// One money movement of a supplier's ledger.
struct SupplierLedgerEntry {
  std::int64_t id = 0;
  std::string kind;
  std::int64_t amount_cents = 0;
  std::string currency;
  std::optional<std::string> reference;
  std::string created_at;
  std::optional<std::string> operator_name;

  friend bool operator==(const SupplierLedgerEntry&, const SupplierLedgerEntry&) = default;
};
POS_RECORD(SupplierLedgerEntry, "SupplierLedgerEntry",
           field("id", &SupplierLedgerEntry::id, required),
           field("kind", &SupplierLedgerEntry::kind, required),
           field("amount_cents", &SupplierLedgerEntry::amount_cents, required),
           field("currency", &SupplierLedgerEntry::currency, required),
           field("reference", &SupplierLedgerEntry::reference, optional),
           field("created_at", &SupplierLedgerEntry::created_at, required),
           field("operator", &SupplierLedgerEntry::operator_name, optional));

// A registered phone whose carrier-unlock follow-up is due.
struct PendingUnlockFollowup {
  std::int64_t id = 0;
  std::string brand;
  std::string model;
  std::string imei;
  std::string seller_name;
  std::string followup_at;
  std::int64_t days_overdue = 0;

  friend bool operator==(const PendingUnlockFollowup&, const PendingUnlockFollowup&) = default;
};
POS_RECORD(PendingUnlockFollowup, "PendingUnlockFollowup",
           field("id", &PendingUnlockFollowup::id, required),
           field("brand", &PendingUnlockFollowup::brand, required),
           field("model", &PendingUnlockFollowup::model, required),
           field("imei", &PendingUnlockFollowup::imei, required),
           field("seller_name", &PendingUnlockFollowup::seller_name, required),
           field("followup_at", &PendingUnlockFollowup::followup_at, required),
           field("days_overdue", &PendingUnlockFollowup::days_overdue, required));

// One listed price of a phone.
struct PhonePriceEntry {
  std::int64_t id = 0;
  std::optional<std::string> imei;
  std::optional<std::string> serial_number;
  std::int64_t listed_price_cents = 0;
  std::string listed_at;
  std::optional<std::int64_t> listed_by;
  std::string source;

  friend bool operator==(const PhonePriceEntry&, const PhonePriceEntry&) = default;
};
POS_RECORD(PhonePriceEntry, "PhonePriceEntry",
           field("id", &PhonePriceEntry::id, required),
           field("imei", &PhonePriceEntry::imei, optional),
           field("serial_number", &PhonePriceEntry::serial_number, optional),
           field("listed_price_cents", &PhonePriceEntry::listed_price_cents, required),
           field("listed_at", &PhonePriceEntry::listed_at, required),
           field("listed_by", &PhonePriceEntry::listed_by, optional),
           field("source", &PhonePriceEntry::source, required));

// A registered phone found by an IMEI search. `is_sold` stays the integer the
// query gives (0 or 1): the page compares it as a number.
struct PhoneImeiMatch {
  std::int64_t id = 0;
  std::string imei;
  std::string brand;
  std::string model;
  std::optional<std::string> product_barcode;
  std::string device_status;
  std::int64_t is_sold = 0;

  friend bool operator==(const PhoneImeiMatch&, const PhoneImeiMatch&) = default;
};
POS_RECORD(PhoneImeiMatch, "PhoneImeiMatch",
           field("id", &PhoneImeiMatch::id, required),
           field("imei", &PhoneImeiMatch::imei, required),
           field("brand", &PhoneImeiMatch::brand, required),
           field("model", &PhoneImeiMatch::model, required),
           field("product_barcode", &PhoneImeiMatch::product_barcode, optional),
           field("device_status", &PhoneImeiMatch::device_status, required),
           field("is_sold", &PhoneImeiMatch::is_sold, required));

}  // namespace pos::app
