// Prepaid voucher codes: the import input, one stored code and the counts of
// a product's codes by status.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"

namespace pos::customers {

struct VoucherCodeInput {
  std::string code;
  std::optional<std::string> serial;
  std::int64_t face_value_cents = 0;
  std::optional<std::string> expires_at;
};
POS_RECORD(VoucherCodeInput, "VoucherCodeInput",
           field("code", &VoucherCodeInput::code, required),
           field("serial", &VoucherCodeInput::serial, default_value),
           field("face_value_cents", &VoucherCodeInput::face_value_cents, default_value),
           field("expires_at", &VoucherCodeInput::expires_at, default_value));

struct VoucherImportInput {
  std::int64_t product_id = 0;
  std::vector<VoucherCodeInput> codes;
  std::optional<std::string> label;
  std::int64_t cost_per_unit_cents = 0;
  std::optional<std::string> source;
};
POS_RECORD(VoucherImportInput, "VoucherImportInput",
           field("product_id", &VoucherImportInput::product_id, required),
           field("codes", &VoucherImportInput::codes, required),
           field("label", &VoucherImportInput::label, default_value),
           field("cost_per_unit_cents", &VoucherImportInput::cost_per_unit_cents, default_value),
           field("source", &VoucherImportInput::source, default_value));

struct VoucherCode {
  std::optional<std::int64_t> id;
  std::int64_t product_id = 0;
  std::string code;
  std::optional<std::string> serial;
  std::int64_t face_value_cents = 0;
  std::optional<std::string> expires_at;
  std::string status;
  std::optional<std::int64_t> sold_sale_id;
  std::optional<std::int64_t> sold_sale_item_id;
  std::optional<std::string> sold_at;
  std::optional<std::int64_t> sold_by;
  std::optional<std::int64_t> batch_id;
  std::optional<std::string> created_at;
  std::optional<std::string> notes;
};
POS_RECORD(VoucherCode, "VoucherCode",
           field("id", &VoucherCode::id, optional),
           field("product_id", &VoucherCode::product_id, required),
           field("code", &VoucherCode::code, required),
           field("serial", &VoucherCode::serial, optional),
           field("face_value_cents", &VoucherCode::face_value_cents, required),
           field("expires_at", &VoucherCode::expires_at, optional),
           field("status", &VoucherCode::status, required),
           field("sold_sale_id", &VoucherCode::sold_sale_id, optional),
           field("sold_sale_item_id", &VoucherCode::sold_sale_item_id, optional),
           field("sold_at", &VoucherCode::sold_at, optional),
           field("sold_by", &VoucherCode::sold_by, optional),
           field("batch_id", &VoucherCode::batch_id, optional),
           field("created_at", &VoucherCode::created_at, optional),
           field("notes", &VoucherCode::notes, optional));

struct VoucherStockSummary {
  std::int64_t product_id = 0;
  std::int64_t total = 0;
  std::int64_t available = 0;
  std::int64_t sold = 0;
  std::int64_t voided = 0;
  std::int64_t expired = 0;
};
POS_RECORD(VoucherStockSummary, "VoucherStockSummary",
           field("product_id", &VoucherStockSummary::product_id, required),
           field("total", &VoucherStockSummary::total, required),
           field("available", &VoucherStockSummary::available, required),
           field("sold", &VoucherStockSummary::sold, required),
           field("voided", &VoucherStockSummary::voided, required),
           field("expired", &VoucherStockSummary::expired, required));

}  // namespace pos::customers
