// Everything the shop bought from one seller, found by the seller's phone
// digits or identity card number, with the customer and supplier on file
// under that phone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/json.hpp"

namespace pos::phone {

// One acquisition cycle bought from the seller, with its handset; prices in
// currency units.
struct PhoneCycle {
  std::int64_t cycle_id = 0;
  std::int64_t cycle_number = 0;
  std::string acquired_at;
  std::optional<double> purchase_price;
  std::optional<std::string> sold_at;
  std::optional<double> sale_price;
  std::string status;
  std::string seller_name;
  std::string seller_phone;
  std::string seller_cin;
  std::int64_t registration_id = 0;
  std::string brand;
  std::string model;
  std::optional<std::string> imei;
  std::optional<std::string> serial_number;
};
POS_RECORD(PhoneCycle, "PhoneCycle",
           field("cycle_id", &PhoneCycle::cycle_id, required),
           field("cycle_number", &PhoneCycle::cycle_number, required),
           field("acquired_at", &PhoneCycle::acquired_at, required),
           field("purchase_price", &PhoneCycle::purchase_price, optional),
           field("sold_at", &PhoneCycle::sold_at, optional),
           field("sale_price", &PhoneCycle::sale_price, optional),
           field("status", &PhoneCycle::status, required),
           field("seller_name", &PhoneCycle::seller_name, required),
           field("seller_phone", &PhoneCycle::seller_phone, required),
           field("seller_cin", &PhoneCycle::seller_cin, required),
           field("registration_id", &PhoneCycle::registration_id, required),
           field("brand", &PhoneCycle::brand, required),
           field("model", &PhoneCycle::model, required),
           field("imei", &PhoneCycle::imei, optional),
           field("serial_number", &PhoneCycle::serial_number, optional));

struct SellerSummary {
  std::string seller_name;
  std::string seller_phone;
  std::string seller_cin;
  std::int64_t device_count = 0;
  double total_purchased = 0;
  double total_sold = 0;
  std::optional<std::int64_t> registered_customer_id;
  std::optional<std::string> registered_customer_name;
  std::optional<std::int64_t> registered_supplier_id;
  std::optional<std::string> registered_supplier_name;
  std::vector<PhoneCycle> deals;
};
POS_RECORD(SellerSummary, "SellerSummary",
           field("seller_name", &SellerSummary::seller_name, required),
           field("seller_phone", &SellerSummary::seller_phone, required),
           field("seller_cin", &SellerSummary::seller_cin, required),
           field("device_count", &SellerSummary::device_count, required),
           field("total_purchased", &SellerSummary::total_purchased, required),
           field("total_sold", &SellerSummary::total_sold, required),
           field("registered_customer_id", &SellerSummary::registered_customer_id, optional),
           field("registered_customer_name", &SellerSummary::registered_customer_name, optional),
           field("registered_supplier_id", &SellerSummary::registered_supplier_id, optional),
           field("registered_supplier_name", &SellerSummary::registered_supplier_name, optional),
           field("deals", &SellerSummary::deals, required));

// The phone is compared by its ASCII digits only (stored phones lose their
// blanks, "-" and "+"), the identity number trimmed and upper-cased. The
// cycles of live registrations that match either, newest first; the seller's
// name, phone and number are those of the newest. Only the phone finds the
// customer and the supplier. Without phone digits or number: the empty
// summary, without reading.
Result<SellerSummary> db_phone_seller_history(const db::Database& db, std::string_view phone, std::string_view cin);

}  // namespace pos::phone
