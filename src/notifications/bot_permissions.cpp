#include "notifications/bot_permissions.hpp"

#include <array>

namespace pos::notifications {
namespace {

constexpr std::array<std::string_view, 7> kApproveKeys = {
    "approve_requests",   "approve_sale_void",        "approve_cash_out",          "approve_expenses",
    "approve_stock_reductions", "approve_below_cost", "approve_credit_adjustments"};

}  // namespace

BotPermissions BotPermissions::all(bool value) {
  BotPermissions p;
  for (bool* flag : {&p.notify, &p.query_sales, &p.query_inventory, &p.query_lowstock, &p.query_top,
                     &p.query_sale_items, &p.query_credit, &p.query_repairs, &p.download_pdfs, &p.approve_requests,
                     &p.approve_sale_void, &p.approve_cash_out, &p.approve_expenses, &p.approve_stock_reductions,
                     &p.approve_below_cost, &p.approve_credit_adjustments})
    *flag = value;
  return p;
}

BotRole bot_role_from_stored(const std::optional<std::string>& text) {
  if (text) {
    if (*text == "owner") return BotRole::Owner;
    if (*text == "manager") return BotRole::Manager;
    if (*text == "workshop") return BotRole::Workshop;
  }
  return BotRole::Cashier;
}

std::string_view bot_role_text(BotRole role) { return json::EnumCodec<BotRole>::text_of(role); }

BotPermissions role_default_permissions(BotRole role) {
  switch (role) {
    case BotRole::Owner: return BotPermissions::all(true);
    case BotRole::Manager: {
      BotPermissions p = BotPermissions::all(true);
      p.query_credit = false;
      return p;
    }
    case BotRole::Workshop: {
      BotPermissions p = BotPermissions::all(false);
      p.notify = true;
      p.query_repairs = true;
      p.download_pdfs = true;
      return p;
    }
    case BotRole::Cashier: break;
  }
  BotPermissions p = BotPermissions::all(false);
  p.notify = true;
  p.query_sales = true;
  p.query_sale_items = true;
  p.download_pdfs = true;
  return p;
}

std::string json_text_from_bot_permissions(const BotPermissions& permissions) { return json::to_text(permissions); }

Result<BotPermissions> read_bot_permissions_value(const json::Value& value) {
  return json::from_value<BotPermissions>(value);
}

Result<BotPermissions> read_bot_permissions_text(std::string_view text) {
  return json::from_text<BotPermissions>(text);
}

std::optional<BotPermissions> read_stored_bot_permissions(std::string_view text, BotRole role) {
  auto read = read_bot_permissions_text(text);
  if (!read) return std::nullopt;
  BotPermissions p = *read;
  // Which approval keys the text holds (an array form names none by key).
  auto tree = json::parse_json_value_text(text);
  const json::Object* object = tree && tree->is_object() ? &tree->as_object() : nullptr;
  const std::size_t positions = tree && tree->is_array() ? tree->as_array().size() : 0;
  auto has = [&](std::size_t approve_index) {
    if (object != nullptr) return object->contains(kApproveKeys[approve_index]);
    return 9 + approve_index < positions;
  };
  const bool senior = is_senior(role);
  const bool has_requests = has(0);
  if (!has_requests) p.approve_requests = senior;
  const bool base = has_requests ? (p.approve_requests && senior) : senior;
  bool* others[] = {&p.approve_sale_void, &p.approve_cash_out, &p.approve_expenses, &p.approve_stock_reductions,
                    &p.approve_below_cost, &p.approve_credit_adjustments};
  for (std::size_t i = 0; i < 6; ++i) {
    if (!has(i + 1)) *others[i] = base;
  }
  return p;
}

}  // namespace pos::notifications
