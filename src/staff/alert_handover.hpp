// Handing a notification to the owner's channels. The notification service
// answers only whether it took the event: a refusal (for example, the
// service has not started) carries a text; an accepted event may still be
// sent nowhere, which the caller cannot learn.
#pragma once

#include <functional>
#include <string_view>

#include "base/result.hpp"
#include "json/value.hpp"

namespace pos::staff {

using NotificationHandOver = std::function<Result<void>(std::string_view type, const json::Value& event)>;

// Over the program's dispatch function: an empty one refuses with
// "notification service not started" (logged at debug level), any other
// takes every event.
NotificationHandOver hand_over_through(std::function<void(std::string_view, const json::Value&)> dispatch);

// The "custom" event with a title and a body.
json::Value custom_notification(std::string_view title, std::string_view body);

}  // namespace pos::staff
