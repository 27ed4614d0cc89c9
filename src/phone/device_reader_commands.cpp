// Listing and reading attached phones. The tools run as child processes and
// are waited for, so every call answers from the blocking pool. The device
// facts are the shop's stock data: a session holding "phone_register" is
// required.
#include "phone/device_reader_commands.hpp"

#include <optional>
#include <string>
#include <utility>

#include "db/value_helpers.hpp"

namespace pos::phone {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kTaskError = "Task error: ";

}  // namespace

void register_device_reader_commands(commands::CommandTable& table, std::shared_ptr<DeviceReader> reader) {
  table.add("phone_register_detect_devices", [reader](CommandContext& ctx) -> Result<CommandAnswer> {
    TRY(ctx.require_permission("phone_register"));
    return ctx.answer_from_pool(
        [reader]() -> Result<CommandAnswer> { return CommandAnswer::record(detect_attached_phones(*reader)); },
        kTaskError);
  });

  table.add("phone_register_read_android", [reader](CommandContext& ctx) -> Result<CommandAnswer> {
    auto serial = std::string(db::trim_unicode(TRY(ctx.arg<std::string>("serial"))));
    TRY(ctx.require_permission("phone_register"));
    if (!is_device_identifier(serial)) return fail("Invalid device serial");
    return ctx.answer_from_pool(
        [reader, serial = std::move(serial)]() -> Result<CommandAnswer> {
          return CommandAnswer::record(TRY(reader->read_android_details(serial)));
        },
        kTaskError);
  });

  table.add("phone_register_read_iphone", [reader](CommandContext& ctx) -> Result<CommandAnswer> {
    auto udid = TRY(ctx.arg<std::optional<std::string>>("udid"));
    if (udid) udid = std::string(db::trim_unicode(*udid));
    TRY(ctx.require_permission("phone_register"));
    if (udid && !is_device_identifier(*udid)) return fail("Invalid device udid");
    return ctx.answer_from_pool(
        [reader, udid = std::move(udid)]() -> Result<CommandAnswer> {
          return CommandAnswer::record(TRY(reader->read_iphone_details(udid)));
        },
        kTaskError);
  });
}

}  // namespace pos::phone
