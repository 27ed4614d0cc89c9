// Row readers of the phone-shop listings: the key queries that a listing runs
// before it loads each record by its key, the scheduled appointments of the
// clash check, the registrations a purge matches, and the repair parts booked
// on a service order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/statement.hpp"
#include "json/json.hpp"

namespace pos::phone {

// One-column key readers (position 0).
Result<std::string> read_phone_shop_contract_id_row(const db::Row& row);
Result<std::string> read_phone_shop_loaner_id_row(const db::Row& row);
Result<std::int64_t> read_phone_shop_intake_key_row(const db::Row& row);
Result<std::string> read_phone_shop_technician_id_row(const db::Row& row);
Result<std::string> read_repair_extras_key_row(const db::Row& row);
Result<std::string> read_multi_store_stock_id_row(const db::Row& row);
Result<std::string> read_bom_preset_id_row(const db::Row& row);
Result<std::string> read_supplier_rma_id_row(const db::Row& row);
Result<std::string> read_appointment_id_row(const db::Row& row);
Result<std::string> read_contract_id_row(const db::Row& row);

// Whole listings of their own order.
Result<std::vector<std::string>> list_phone_shop_loaner_ids(db::Connection& connection);
Result<std::vector<std::string>> list_phone_shop_technician_ids(db::Connection& connection);
Result<std::vector<std::string>> list_bom_preset_ids(db::Connection& connection);
Result<std::vector<std::string>> list_contract_ids_of_phone(db::Connection& connection,
                                                            std::int64_t phone_register_id);

struct ScheduledAppointment {
  std::string id;
  std::string scheduled_at;
};
// Every scheduled appointment except `own_id`; a NULL time fails the read.
Result<std::vector<ScheduledAppointment>> read_scheduled_appointments(db::Connection& connection,
                                                                      const std::optional<std::string>& own_id);

// Registrations whose IMEI, serial number or seller CIN equals `identifier`.
Result<std::vector<std::int64_t>> read_purge_registration_ids(db::Connection& connection,
                                                              std::string_view identifier);

// One booking of a part on a repair.
struct RepairPartUsage {
  std::int64_t id = 0;
  std::string barcode;
  double qty = 0;
  std::optional<std::int64_t> unit_cost_cents;
  std::string deducted_at;
  std::optional<std::string> deducted_by;
  std::optional<std::string> reversed_at;

  friend bool operator==(const RepairPartUsage&, const RepairPartUsage&) = default;
};
POS_RECORD(RepairPartUsage, "RepairPartUsage",
           field("id", &RepairPartUsage::id, required),
           field("barcode", &RepairPartUsage::barcode, required),
           field("qty", &RepairPartUsage::qty, required),
           field("unit_cost_cents", &RepairPartUsage::unit_cost_cents, optional),
           field("deducted_at", &RepairPartUsage::deducted_at, required),
           field("deducted_by", &RepairPartUsage::deducted_by, optional),
           field("reversed_at", &RepairPartUsage::reversed_at, optional));

Result<RepairPartUsage> read_repair_part_usage_row(const db::Row& row);
// The live bookings of a service order, newest first.
Result<std::vector<RepairPartUsage>> list_repair_part_usage(db::Connection& connection,
                                                            std::int64_t service_order_id);

struct RepairPartReversal {
  std::int64_t id = 0;
  std::string barcode;
  double qty = 0;
};
Result<RepairPartReversal> read_repair_part_reversal_row(const db::Row& row);
Result<std::vector<RepairPartReversal>> list_repair_part_reversals(db::Connection& connection,
                                                                   std::int64_t service_order_id);

}  // namespace pos::phone
