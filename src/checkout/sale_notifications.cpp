#include "checkout/sale_notifications.hpp"

#include "base/log.hpp"
#include "db/statement.hpp"

namespace pos::checkout {

void notify_owner(commands::AppServices& app, std::string_view type, const json::Value& event) {
  if (!app.dispatch_notification) {
    log::target("app_lib")->debug("notifications: dispatch called before init — dropping event");
    return;
  }
  app.dispatch_notification(type, event);
}

std::string shop_currency_code(db::Database& db) {
  auto guard = db.conn();
  if (!guard) return "DZD";
  const auto text =
      db::query_optional_row(**guard, "SELECT value FROM settings WHERE key = 'currency_code'", {}, db::read_text);
  return text && *text ? **text : std::string("DZD");
}

}  // namespace pos::checkout
