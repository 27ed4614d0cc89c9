// The records of register shifts as they travel to the user interface.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/json.hpp"

namespace pos::register_shifts {

// One shift as the reads answer it; amounts in currency units from the cents
// columns (the REAL column where the cents were never filled).
struct RegisterShiftRecord {
  std::int64_t id = 0;
  std::string shift_id;
  std::string opened_at;
  std::optional<std::string> closed_at;
  double opening_balance = 0.0;
  std::optional<double> closing_balance;
  std::optional<double> expected_balance;
  std::optional<double> difference;
  double total_sales_cash = 0.0;
  double total_sales_card = 0.0;
  double total_refunds = 0.0;
  std::string notes;
  std::string opened_by;
  std::optional<std::string> closed_by;
  std::string status;
};
POS_RECORD(RegisterShiftRecord, "RegisterShiftRecord",
           field("id", &RegisterShiftRecord::id, required),
           field("shift_id", &RegisterShiftRecord::shift_id, required),
           field("opened_at", &RegisterShiftRecord::opened_at, required),
           field("closed_at", &RegisterShiftRecord::closed_at, optional),
           field("opening_balance", &RegisterShiftRecord::opening_balance, required),
           field("closing_balance", &RegisterShiftRecord::closing_balance, optional),
           field("expected_balance", &RegisterShiftRecord::expected_balance, optional),
           field("difference", &RegisterShiftRecord::difference, optional),
           field("total_sales_cash", &RegisterShiftRecord::total_sales_cash, required),
           field("total_sales_card", &RegisterShiftRecord::total_sales_card, required),
           field("total_refunds", &RegisterShiftRecord::total_refunds, required),
           field("notes", &RegisterShiftRecord::notes, required),
           field("opened_by", &RegisterShiftRecord::opened_by, required),
           field("closed_by", &RegisterShiftRecord::closed_by, optional),
           field("status", &RegisterShiftRecord::status, required));

// What closing answers: the counted, expected and difference figures beside
// the shift's totals.
struct ShiftCloseSummary {
  std::string shift_id;
  std::string opened_at;
  std::string closed_at;
  double opening_balance = 0.0;
  double closing_balance = 0.0;  // the counted amount as given
  double expected_balance = 0.0;
  double difference = 0.0;
  double total_sales_cash = 0.0;
  double total_sales_card = 0.0;
  double total_refunds = 0.0;
  std::string notes;
  std::string opened_by;
  std::string closed_by;
  std::string status;
};
POS_RECORD(ShiftCloseSummary, "ShiftCloseSummary",
           field("shift_id", &ShiftCloseSummary::shift_id, required),
           field("opened_at", &ShiftCloseSummary::opened_at, required),
           field("closed_at", &ShiftCloseSummary::closed_at, required),
           field("opening_balance", &ShiftCloseSummary::opening_balance, required),
           field("closing_balance", &ShiftCloseSummary::closing_balance, required),
           field("expected_balance", &ShiftCloseSummary::expected_balance, required),
           field("difference", &ShiftCloseSummary::difference, required),
           field("total_sales_cash", &ShiftCloseSummary::total_sales_cash, required),
           field("total_sales_card", &ShiftCloseSummary::total_sales_card, required),
           field("total_refunds", &ShiftCloseSummary::total_refunds, required),
           field("notes", &ShiftCloseSummary::notes, required),
           field("opened_by", &ShiftCloseSummary::opened_by, required),
           field("closed_by", &ShiftCloseSummary::closed_by, required),
           field("status", &ShiftCloseSummary::status, required));

// One cash movement of a shift's drawer.
struct CashMovementRecord {
  std::int64_t id = 0;
  std::string movement_id;
  std::string type;
  double amount = 0.0;
  std::string reason;
  std::string timestamp;
  std::optional<std::string> user;
};
POS_RECORD(CashMovementRecord, "CashMovementRecord",
           field("id", &CashMovementRecord::id, required),
           field("movement_id", &CashMovementRecord::movement_id, required),
           field("type", &CashMovementRecord::type, required),
           field("amount", &CashMovementRecord::amount, required),
           field("reason", &CashMovementRecord::reason, required),
           field("timestamp", &CashMovementRecord::timestamp, required),
           field("user", &CashMovementRecord::user, optional));

}  // namespace pos::register_shifts
