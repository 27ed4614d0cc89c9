// Small helpers of the application shell that other features call: the
// public id of a new schedule shift, the status of a parcel in a delivery
// service's answer, showing a file in the desktop's file manager, and the
// permission a terminal checks before it forwards a product command.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "commands/command_table.hpp"
#include "json/value.hpp"

namespace pos::app {

// "sch_" + Unix milliseconds + "_" + a random unsigned 32-bit number.
std::string new_schedule_shift_public_id();

// The lower-cased text of "status", else of "state", else of "/parcel/status";
// members that are not texts are passed over.
std::optional<std::string> extract_parcel_status(const json::Value& answer);

// Opens the folder that holds `path` in the desktop's file manager (the file
// itself when it is a folder). The opener gets the folder as its one
// argument — no shell — and is not waited for.
Result<void> reveal_path_in_explorer(const std::string& path);

// The key a terminal requires of its own user before forwarding a product
// command; none for any other command (exact, case-sensitive).
std::optional<std::string_view> product_permission_keys(std::string_view command);

// "reveal_in_file_explorer" (argument "path"; a signed-in user is required).
void register_shell_helper_commands(commands::CommandTable& table);

}  // namespace pos::app
