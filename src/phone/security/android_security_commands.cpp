// The Android security scan: the companion application on the phone, the
// report listener, the scan session, the saved reports and the popup
// detections. Every command needs a session holding "android_security";
// the purge of old reports needs an administrator. Work that waits on adb
// or on the phone answers from the blocking pool.
#include "commands/command_context.hpp"
#include "phone/security/companion_app.hpp"
#include "phone/security/companion_manifest.hpp"
#include "phone/security/listener.hpp"
#include "phone/security/phone_security_commands.hpp"
#include "phone/security/popup_export.hpp"
#include "phone/security/scan_store.hpp"
#include "phone/security/session_launch.hpp"

namespace pos::phone {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kTaskError = "Task error: ";
constexpr std::string_view kPermission = "android_security";

template <class Record>
Result<CommandAnswer> record_answer(Result<Record> record) {
  return CommandAnswer::record(TRY(std::move(record)));
}

Result<CommandAnswer> start_report_listener(CommandContext& ctx) {
  auto serial = TRY(ctx.arg<std::string>("serial"));
  auto token = TRY(ctx.arg<std::string>("token"));
  auto port = TRY(ctx.arg<std::uint16_t>("port"));
  auto timeout_ms = TRY(ctx.arg<std::uint64_t>("timeoutMs"));
  TRY(ctx.require_permission(kPermission));
  return ctx.answer_from_pool(
      [serial = std::move(serial), token = std::move(token), port, timeout_ms]() -> Result<CommandAnswer> {
        return CommandAnswer(json::Value(TRY(run_report_listener(serial, token, port, timeout_ms))));
      },
      kTaskError);
}

Result<CommandAnswer> install(CommandContext& ctx) {
  auto serial = TRY(ctx.arg<std::string>("serial"));
  TRY(ctx.require_permission(kPermission));
  return ctx.answer_from_pool(
      [serial = std::move(serial)] { return record_answer(install_companion(serial, companion_assets_dir())); },
      kTaskError);
}

Result<CommandAnswer> status(CommandContext& ctx) {
  auto serial = TRY(ctx.arg<std::string>("serial"));
  TRY(ctx.require_permission(kPermission));
  return ctx.answer_from_pool([serial = std::move(serial)] { return record_answer(companion_status(serial)); },
                              kTaskError);
}

Result<CommandAnswer> uninstall(CommandContext& ctx) {
  auto serial = TRY(ctx.arg<std::string>("serial"));
  TRY(ctx.require_permission(kPermission));
  return ctx.answer_from_pool(
      [serial = std::move(serial)]() -> Result<CommandAnswer> {
        return CommandAnswer(json::Value(TRY(uninstall_companion(serial))));
      },
      kTaskError);
}

Result<CommandAnswer> uninstall_other_package(CommandContext& ctx) {
  auto serial = TRY(ctx.arg<std::string>("serial"));
  auto package = TRY(ctx.arg<std::string>("packageName"));
  TRY(ctx.require_permission(kPermission));
  return ctx.answer_from_pool(
      [serial = std::move(serial), package = std::move(package)]() -> Result<CommandAnswer> {
        return CommandAnswer(json::Value(TRY(uninstall_package(serial, package))));
      },
      kTaskError);
}

Result<CommandAnswer> launch_session(CommandContext& ctx) {
  auto serial = TRY(ctx.arg<std::string>("serial"));
  auto token = TRY(ctx.arg<std::string>("token"));
  auto port = TRY(ctx.arg<std::uint16_t>("port"));
  auto open_popup = TRY(ctx.arg<std::optional<bool>>("openPopupDetection"));
  TRY(ctx.require_permission(kPermission));
  return ctx.answer_from_pool(
      [serial = std::move(serial), token = std::move(token), port, open = open_popup.value_or(false)] {
        return record_answer(launch_security_session(serial, token, port, open));
      },
      kTaskError);
}

Result<CommandAnswer> cancel_session(CommandContext& ctx) {
  auto serial = TRY(ctx.arg<std::string>("serial"));
  auto port = TRY(ctx.arg<std::uint16_t>("port"));
  TRY(ctx.require_permission(kPermission));
  return ctx.answer_from_pool(
      [serial = std::move(serial), port] {
        return Result<CommandAnswer>(CommandAnswer::record(cancel_security_session(serial, port)));
      },
      kTaskError);
}

Result<CommandAnswer> save_scan(CommandContext& ctx) {
  auto input = TRY(ctx.arg<AndroidSecurityScanInput>("input"));
  const auto user = TRY(ctx.require_permission(kPermission));
  return CommandAnswer(json::Value(TRY(save_android_security_scan(ctx.db(), input, user.id))));
}

Result<CommandAnswer> get_scan(CommandContext& ctx) {
  auto id = TRY(ctx.arg<std::int64_t>("id"));
  TRY(ctx.require_permission(kPermission));
  auto scan = TRY(get_android_security_scan(ctx.db(), id));
  return CommandAnswer::json_text(scan ? json::to_text(*scan) : std::string("null"));
}

Result<CommandAnswer> list_scans(CommandContext& ctx) {
  auto limit = TRY(ctx.arg<std::optional<std::int64_t>>("limit"));
  TRY(ctx.require_permission(kPermission));
  return CommandAnswer::record(TRY(list_android_security_scans(ctx.db(), limit.value_or(kDefaultScanListLimit))));
}

Result<CommandAnswer> purge_scans(CommandContext& ctx) {
  auto retain_days = TRY(ctx.arg<std::int64_t>("retainDays"));
  TRY(ctx.require_admin());
  return CommandAnswer(json::Value(TRY(purge_android_security_scans(ctx.db(), ctx.now(), retain_days))));
}

Result<CommandAnswer> fetch_popups(CommandContext& ctx) {
  auto serial = TRY(ctx.arg<std::string>("serial"));
  TRY(ctx.require_permission(kPermission));
  return ctx.answer_from_pool([serial = std::move(serial)] { return record_answer(fetch_popup_detections(serial)); },
                              kTaskError);
}

}  // namespace

void register_android_security_commands(commands::CommandTable& table) {
  table.add("android_security_start_report_listener", start_report_listener);
  table.add("android_security_install", install);
  table.add("android_security_status", status);
  table.add("android_security_uninstall", uninstall);
  table.add("android_security_uninstall_package", uninstall_other_package);
  table.add("android_security_launch_session", launch_session);
  table.add("android_security_cancel_session", cancel_session);
  table.add("android_security_save_scan", save_scan);
  table.add("android_security_get_scan", get_scan);
  table.add("android_security_list_scans", list_scans);
  table.add("android_security_purge_scans", purge_scans);
  table.add("android_security_fetch_popup_detections", fetch_popups);
}

}  // namespace pos::phone
