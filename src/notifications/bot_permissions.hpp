// What one channel's chat may do through the bot: its role and sixteen
// switches. The written form is compact JSON with all sixteen keys in the
// order below; a JSON argument leaves absent queries on and absent approvals
// off.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "json/json.hpp"

namespace pos::notifications {

enum class BotRole { Owner, Manager, Workshop, Cashier };
POS_ENUM(BotRole,
         variant(BotRole::Owner, "owner"),
         variant(BotRole::Manager, "manager"),
         variant(BotRole::Workshop, "workshop"),
         variant(BotRole::Cashier, "cashier"));

// A stored role text: the four texts, anything else (NULL included) reads as
// the least trusted role, cashier.
BotRole bot_role_from_stored(const std::optional<std::string>& text);
std::string_view bot_role_text(BotRole role);
inline bool is_senior(BotRole role) { return role == BotRole::Owner || role == BotRole::Manager; }

struct BotPermissions {
  bool notify = true;
  bool query_sales = true;
  bool query_inventory = true;
  bool query_lowstock = true;
  bool query_top = true;
  bool query_sale_items = true;
  bool query_credit = true;
  bool query_repairs = true;
  bool download_pdfs = true;
  bool approve_requests = false;
  bool approve_sale_void = false;
  bool approve_cash_out = false;
  bool approve_expenses = false;
  bool approve_stock_reductions = false;
  bool approve_below_cost = false;
  bool approve_credit_adjustments = false;

  friend bool operator==(const BotPermissions&, const BotPermissions&) = default;

  static BotPermissions all(bool value);
};
POS_RECORD(BotPermissions, "BotPermissions",
           field("notify", &BotPermissions::notify, defaulted(true)),
           field("query_sales", &BotPermissions::query_sales, defaulted(true)),
           field("query_inventory", &BotPermissions::query_inventory, defaulted(true)),
           field("query_lowstock", &BotPermissions::query_lowstock, defaulted(true)),
           field("query_top", &BotPermissions::query_top, defaulted(true)),
           field("query_sale_items", &BotPermissions::query_sale_items, defaulted(true)),
           field("query_credit", &BotPermissions::query_credit, defaulted(true)),
           field("query_repairs", &BotPermissions::query_repairs, defaulted(true)),
           field("download_pdfs", &BotPermissions::download_pdfs, defaulted(true)),
           field("approve_requests", &BotPermissions::approve_requests, defaulted(false)),
           field("approve_sale_void", &BotPermissions::approve_sale_void, defaulted(false)),
           field("approve_cash_out", &BotPermissions::approve_cash_out, defaulted(false)),
           field("approve_expenses", &BotPermissions::approve_expenses, defaulted(false)),
           field("approve_stock_reductions", &BotPermissions::approve_stock_reductions, defaulted(false)),
           field("approve_below_cost", &BotPermissions::approve_below_cost, defaulted(false)),
           field("approve_credit_adjustments", &BotPermissions::approve_credit_adjustments, defaulted(false)));

// The permissions a role is given when it is set.
BotPermissions role_default_permissions(BotRole role);

// Compact JSON text, sixteen keys in order.
std::string json_text_from_bot_permissions(const BotPermissions& permissions);
// The argument reader and the stored-text reader (object, or array of up to
// sixteen booleans; a repeated key fails).
Result<BotPermissions> read_bot_permissions_value(const json::Value& value);
Result<BotPermissions> read_bot_permissions_text(std::string_view text);

// A stored column text read for a channel of `role`: approval keys absent
// from the text are decided by the role (senior roles approve unless the
// stored approve_requests says no). Text that does not read gives none.
std::optional<BotPermissions> read_stored_bot_permissions(std::string_view text, BotRole role);

}  // namespace pos::notifications
