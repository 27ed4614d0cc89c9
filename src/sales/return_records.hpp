// A product return as it travels as JSON, and its two enumerations. In JSON a
// reason or status is its name ("WrongItem", "InProgress"); the returns table
// keeps the upper-case form ("WRONG_ITEM", "IN_PROGRESS").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/enumeration.hpp"
#include "json/json.hpp"

namespace pos::sales {

enum class ReturnReason {
  Defective,
  WrongItem,
  WrongSize,
  WrongColor,
  NotAsDescribed,
  Damaged,
  QualityIssue,
  Expired,
  Other
};
POS_ENUM(ReturnReason, variant(ReturnReason::Defective, "Defective"), variant(ReturnReason::WrongItem, "WrongItem"),
         variant(ReturnReason::WrongSize, "WrongSize"), variant(ReturnReason::WrongColor, "WrongColor"),
         variant(ReturnReason::NotAsDescribed, "NotAsDescribed"), variant(ReturnReason::Damaged, "Damaged"),
         variant(ReturnReason::QualityIssue, "QualityIssue"), variant(ReturnReason::Expired, "Expired"),
         variant(ReturnReason::Other, "Other"));

enum class ReturnStatus { Pending, InProgress, Completed, Rejected };
POS_ENUM(ReturnStatus, variant(ReturnStatus::Pending, "Pending"), variant(ReturnStatus::InProgress, "InProgress"),
         variant(ReturnStatus::Completed, "Completed"), variant(ReturnStatus::Rejected, "Rejected"));

// The form kept in the returns table.
std::string_view stored_reason_text(ReturnReason reason);
std::string_view stored_status_text(ReturnStatus status);

// A stored text: either form, exactly as written; anything else is Other.
ReturnReason parse_return_reason(std::string_view text);
// A stored text: either form, exactly as written; anything else is Pending.
ReturnStatus parse_return_status(std::string_view text);
// A status named by a caller: only the two forms of the four values.
std::optional<ReturnStatus> parse_exact_return_status(std::string_view text);

struct ProductReturn {
  std::optional<std::int64_t> id{};
  std::string product_barcode{};
  std::string product_name{};
  std::optional<std::int64_t> supplier_id{};
  std::optional<std::string> supplier_name{};
  std::int32_t quantity = 0;
  ReturnReason reason = ReturnReason::Other;
  std::optional<std::string> reason_details{};
  ReturnStatus status = ReturnStatus::Pending;
  std::optional<double> refund_amount{};
  std::optional<std::string> created_at{};
  std::optional<std::string> updated_at{};
  std::optional<std::string> completed_at{};
  std::optional<std::string> imei{};
  std::optional<std::string> serial_number{};
  std::optional<std::int64_t> original_sale_id{};
  std::optional<std::string> customer_id{};
  std::optional<std::string> customer_name{};

  friend bool operator==(const ProductReturn&, const ProductReturn&) = default;
};
POS_RECORD(ProductReturn, "ProductReturn",
           field("id", &ProductReturn::id, optional),
           field("product_barcode", &ProductReturn::product_barcode, required),
           field("product_name", &ProductReturn::product_name, required),
           field("supplier_id", &ProductReturn::supplier_id, optional),
           field("supplier_name", &ProductReturn::supplier_name, optional),
           field("quantity", &ProductReturn::quantity, required),
           field("reason", &ProductReturn::reason, required),
           field("reason_details", &ProductReturn::reason_details, optional),
           field("status", &ProductReturn::status, required),
           field("refund_amount", &ProductReturn::refund_amount, optional),
           field("created_at", &ProductReturn::created_at, optional),
           field("updated_at", &ProductReturn::updated_at, optional),
           field("completed_at", &ProductReturn::completed_at, optional),
           field("imei", &ProductReturn::imei, default_value),
           field("serial_number", &ProductReturn::serial_number, default_value),
           field("original_sale_id", &ProductReturn::original_sale_id, default_value),
           field("customer_id", &ProductReturn::customer_id, default_value),
           field("customer_name", &ProductReturn::customer_name, default_value));

}  // namespace pos::sales
