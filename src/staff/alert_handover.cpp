#include "staff/alert_handover.hpp"

#include "base/log.hpp"

namespace pos::staff {

NotificationHandOver hand_over_through(std::function<void(std::string_view, const json::Value&)> dispatch) {
  return [dispatch = std::move(dispatch)](std::string_view type, const json::Value& event) -> Result<void> {
    if (!dispatch) {
      log::target("app_lib")->debug("notifications: dispatch called before init — dropping event {}", type);
      return fail("notification service not started");
    }
    dispatch(type, event);
    return {};
  };
}

json::Value custom_notification(std::string_view title, std::string_view body) {
  return json::Value::object({{"title", json::Value(title)}, {"body", json::Value(body)}});
}

}  // namespace pos::staff
