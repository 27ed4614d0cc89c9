// "shell.json" in the data folder: where local tools and tests find the
// running program's bridge ({"port": <int>, "token": "<hex>"}). Readable by
// the owner only, since the token opens every command; removed at exit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/result.hpp"

namespace pos::shell {

inline constexpr const char* kShellFileName = "shell.json";

struct ShellAddress {
  std::uint16_t port = 0;
  std::string token;
};

// Written whole or not at all (a temporary file renamed into place), mode 0600.
Result<void> write_shell_file(const std::filesystem::path& data_folder, const ShellAddress& address);
std::optional<ShellAddress> read_shell_file(const std::filesystem::path& data_folder);
void remove_shell_file(const std::filesystem::path& data_folder);

}  // namespace pos::shell
