// Events the education centre hands to the notification service: a student
// marked absent, a session moved or cancelled, a fee reminder. The service
// installs its sink when it starts; until then events are dropped.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "json/value.hpp"

namespace pos::education {

struct EducationEvent {
  std::string type;  // "education.absence", "education.schedule_change", "education.fee_overdue"
  // The event's fields in their fixed order (texts; the reminder's balance is a number).
  std::vector<std::pair<std::string, json::Value>> fields;
};

// Takes one event; returns nothing and never fails the command that calls it.
using EducationEventSink = std::function<void(const EducationEvent&)>;

// Installs `sink` (an empty one restores the default, which logs the event at
// debug level and drops it).
void set_education_event_sink(EducationEventSink sink);

// Hands `event` to the sink in force.
void dispatch_education_event(const EducationEvent& event);

}  // namespace pos::education
