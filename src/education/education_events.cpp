#include "education/education_events.hpp"

#include <memory>
#include <mutex>

#include "base/log.hpp"

#include <spdlog/spdlog.h>

namespace pos::education {
namespace {

std::mutex& sink_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<EducationEventSink>& sink_slot() {
  static std::shared_ptr<EducationEventSink> slot;
  return slot;
}

}  // namespace

void set_education_event_sink(EducationEventSink sink) {
  std::lock_guard lock(sink_mutex());
  sink_slot() = sink ? std::make_shared<EducationEventSink>(std::move(sink)) : nullptr;
}

void dispatch_education_event(const EducationEvent& event) {
  std::shared_ptr<EducationEventSink> sink;
  {
    std::lock_guard lock(sink_mutex());
    sink = sink_slot();
  }
  if (!sink) {
    log::target("app_lib::notifications")->debug("notifications: service not started; dropping {}", event.type);
    return;
  }
  (*sink)(event);
}

}  // namespace pos::education
