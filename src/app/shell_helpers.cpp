#include "app/shell_helpers.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "accounts/audit_log_store.hpp"
#include "commands/command_context.hpp"
#include "db/value_helpers.hpp"

extern char** environ;

namespace pos::app {

namespace {

}  // namespace

std::string new_schedule_shift_public_id() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  return fmt::format("sch_{}_{}", static_cast<std::int64_t>(ms), accounts::random_u32());
}

std::optional<std::string> extract_parcel_status(const json::Value& answer) {
  for (const char* key : {"status", "state"}) {
    if (const json::Value* v = answer.get(key); v && v->is_string()) return db::ascii_lower(v->as_string());
  }
  if (const json::Value* parcel = answer.get("parcel")) {
    if (const json::Value* v = parcel->get("status"); v && v->is_string()) return db::ascii_lower(v->as_string());
  }
  return std::nullopt;
}

Result<void> reveal_path_in_explorer(const std::string& path) {
  std::error_code ec;
  std::filesystem::path target(path);
  std::string folder = std::filesystem::is_directory(target, ec) ? target.string() : target.parent_path().string();
  if (folder.empty()) folder = ".";
  std::vector<char*> argv = {const_cast<char*>("xdg-open"), folder.data(), nullptr};
  pid_t pid = 0;
  int rc = ::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ);
  if (rc != 0) return fail(std::string("Failed to open explorer: ") + std::strerror(rc));
  // The opener is not waited for; a detached reaper collects it when it ends.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return {};
}

std::optional<std::string_view> product_permission_keys(std::string_view command) {
  struct Entry {
    std::string_view command;
    std::string_view key;
  };
  static constexpr Entry kTable[] = {
      {"add_product", "products.add"},
      {"add_category", "products.edit"},
      {"update_product", "products.edit"},
      {"update_category", "products.edit"},
      {"delete_category", "products.edit"},
      {"delete_product", "products.delete"},
      {"update_product_stock", "inventory.adjust"},
      {"increment_product_stock", "inventory.adjust"},
      {"update_product_cost_price", "products.cost"},
  };
  for (const auto& entry : kTable) {
    if (entry.command == command) return entry.key;
  }
  return std::nullopt;
}

void register_shell_helper_commands(commands::CommandTable& table) {
  table.add("reveal_in_file_explorer", [](commands::CommandContext& ctx) -> Result<json::Value> {
    auto path = TRY(ctx.arg<std::string>("path"));
    TRY(ctx.require_session());
    TRY(reveal_path_in_explorer(path));
    return json::Value();
  });
}

}  // namespace pos::app
