// What the shop knows of one customer phone number: the handsets sold to the
// customer who has it, the repair tickets brought in under it and the phones
// taken in from the deal party who has it. The terminal API answers it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/json.hpp"

namespace pos::sales {

// One handset sold: a paid sale line with an IMEI.
struct WarrantyRecord {
  std::string imei;
  std::string serial_number;  // empty when the line has none
  std::string brand;          // the first word of the product name before its first "-"
  std::string model;          // the remaining words of that part
  std::string sold_at;        // the sale's timestamp as stored
  std::int64_t sale_id = 0;
  std::int32_t warranty_months = 0;  // of a matching phone registration, else 0
  std::optional<std::string> warranty_expires_at;

  friend bool operator==(const WarrantyRecord&, const WarrantyRecord&) = default;
};
POS_RECORD(WarrantyRecord, "WarrantyRecord",
           field("imei", &WarrantyRecord::imei, required),
           field("serial_number", &WarrantyRecord::serial_number, required),
           field("brand", &WarrantyRecord::brand, required),
           field("model", &WarrantyRecord::model, required),
           field("sold_at", &WarrantyRecord::sold_at, required),
           field("sale_id", &WarrantyRecord::sale_id, required),
           field("warranty_months", &WarrantyRecord::warranty_months, required),
           field("warranty_expires_at", &WarrantyRecord::warranty_expires_at, optional));

// One service order brought in under the phone number.
struct RepairTicketBrief {
  std::int64_t id = 0;
  std::int64_t ticket_number = 0;
  std::string item_identifier;
  std::string item_name;
  std::string status;
  std::string received_at;
  std::optional<std::string> completed_at;

  friend bool operator==(const RepairTicketBrief&, const RepairTicketBrief&) = default;
};
POS_RECORD(RepairTicketBrief, "RepairTicketBrief",
           field("id", &RepairTicketBrief::id, required),
           field("ticket_number", &RepairTicketBrief::ticket_number, required),
           field("item_identifier", &RepairTicketBrief::item_identifier, required),
           field("item_name", &RepairTicketBrief::item_name, required),
           field("status", &RepairTicketBrief::status, required),
           field("received_at", &RepairTicketBrief::received_at, required),
           field("completed_at", &RepairTicketBrief::completed_at, optional));

// One phone taken in (an incoming phone line of a phone deal) from the party
// with the phone number, at the value the shop gave it.
struct TradeInBrief {
  std::int64_t id = 0;  // the deal line's row number
  std::string imei;
  std::string brand;
  std::string model;
  std::int64_t valuation_cents = 0;
  std::string created_at;

  friend bool operator==(const TradeInBrief&, const TradeInBrief&) = default;
};
POS_RECORD(TradeInBrief, "TradeInBrief",
           field("id", &TradeInBrief::id, required),
           field("imei", &TradeInBrief::imei, required),
           field("brand", &TradeInBrief::brand, required),
           field("model", &TradeInBrief::model, required),
           field("valuation_cents", &TradeInBrief::valuation_cents, required),
           field("created_at", &TradeInBrief::created_at, required));

struct CustomerDeviceHistory {
  std::vector<WarrantyRecord> devices;
  std::vector<RepairTicketBrief> repairs;
  std::vector<TradeInBrief> trade_ins;
};
POS_RECORD(CustomerDeviceHistory, "CustomerDeviceHistory",
           field("devices", &CustomerDeviceHistory::devices, required),
           field("repairs", &CustomerDeviceHistory::repairs, required),
           field("trade_ins", &CustomerDeviceHistory::trade_ins, required));

// Brand and model from a product name such as "Samsung Galaxy S21 - 128GB":
// the words before the first "-", the first one the brand, the others,
// joined by one blank, the model. Either is empty when there is no word.
struct BrandModel {
  std::string brand;
  std::string model;
};
BrandModel brand_and_model(std::string_view product_name);

// `sold_at` plus `months` calendar months (a day past the end of the month
// becomes its last day), as RFC 3339 UTC; none for fewer than 1 month or a
// time that reads neither as RFC 3339 nor as the database's own UTC form
// "YYYY-MM-DD HH:MM:SS".
std::optional<std::string> warranty_expiry(std::string_view sold_at, std::int32_t months);

// The three lists for `phone`, each newest first. The number is compared
// exactly, unchanged: a sale counts when its customer has it as `phone` or
// among `phones_json`; a repair when its `customer_phone` is it; a phone
// taken in when the deal's party has it. A blank number is refused, since it
// would match every record that has no number. Reads under one hold of the
// connection and writes nothing; the first failure ends it with no list.
Result<CustomerDeviceHistory> query_customer_history_by_phone(const db::Database& db, std::string_view phone);

}  // namespace pos::sales
