// The compatibility catalogues' commands: imports, status and searches.
#pragma once

#include <string_view>

#include "commands/command_table.hpp"

namespace pos::catalogs {

// The key of the status and search commands; "phone_register" passes too.
inline constexpr std::string_view kCompatibilityReadKey = "screen_protector_compatibility";

void register_compatibility_commands(commands::CommandTable& table);

// The groups registered by register_compatibility_commands.
void register_catalog_import_commands(commands::CommandTable& table);
void register_catalog_status_commands(commands::CommandTable& table);
void register_compatibility_search_commands(commands::CommandTable& table);

}  // namespace pos::catalogs
