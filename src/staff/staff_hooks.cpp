#include "staff/staff_hooks.hpp"

#include <mutex>
#include <shared_mutex>

#include "base/log.hpp"
#include "staff/shift_exception_engine.hpp"

namespace pos::staff {
namespace {

std::shared_mutex& hooks_mutex() {
  static std::shared_mutex mutex;
  return mutex;
}

StaffHooks& installed() {
  static StaffHooks hooks = default_staff_hooks();
  return hooks;
}

}  // namespace

StaffHooks default_staff_hooks() {
  StaffHooks hooks;
  hooks.evaluate_for_user = [](db::Database& db, std::int64_t user_id, std::string_view actor) -> Result<void> {
    TRY(evaluate_for_user(db, user_id, actor, EngineClock{std::chrono::system_clock::now(), process_shop_zone()}));
    return {};
  };
  hooks.validate_shift_breaks = check_shift_breaks;
  return hooks;
}

StaffHooks staff_hooks() {
  std::shared_lock lock(hooks_mutex());
  return installed();
}

void set_staff_hooks(StaffHooks hooks) {
  const StaffHooks first = default_staff_hooks();
  if (!hooks.evaluate_for_user) hooks.evaluate_for_user = first.evaluate_for_user;
  if (!hooks.validate_shift_breaks) hooks.validate_shift_breaks = first.validate_shift_breaks;
  std::unique_lock lock(hooks_mutex());
  installed() = std::move(hooks);
}

void evaluate_after_change(db::Database& db, std::int64_t user_id, std::string_view actor, std::string_view command) {
  if (auto done = staff_hooks().evaluate_for_user(db, user_id, actor); !done)
    log::target("app_lib")->warn("evaluate_for_user after {} failed: {}", command, done.error().message);
}

}  // namespace pos::staff
