#include <set>
#include <string>

#include <gtest/gtest.h>

#include "commands/command_names.hpp"
#include "commands/command_table.hpp"

namespace pos::commands {
namespace {

TEST(CommandNames, EveryNameIsFoundAtItsOwnPositionAndOnlyByExactBytes) {
  const auto list = command_list();
  ASSERT_EQ(list.size(), 836u);
  for (std::size_t i = 0; i < list.size(); ++i) {
    ASSERT_EQ(find_command_index(list[i].name), i) << list[i].name;
    // One byte more or one fewer never matches the same command.
    std::string longer(list[i].name);
    longer += '_';
    const auto other = find_command_index(longer);
    EXPECT_TRUE(!other || list[*other].name == longer) << longer;
  }
  EXPECT_EQ(find_command("add_user")->area, CommandArea::Accounts);
  EXPECT_EQ(find_command("electronics_migration_quarantine_list_page")->area, CommandArea::Electronics);
}

TEST(CommandNames, NearMissesMatchNothing) {
  for (const char* name : {"", "Get_product", "get_product ", " get_product", "get_prod", "get_product_", "GET_PRODUCT",
                           "add_use", "add_userx", "get_product\n"}) {
    EXPECT_EQ(find_command(name), nullptr) << '"' << name << '"';
  }
  // A name that begins another one is matched only as itself.
  for (const char* name : {"get_product", "get_product_variants", "delete_product", "delete_product_batch",
                           "create_sale", "create_sale_with_payment"}) {
    ASSERT_NE(find_command(name), nullptr) << name;
    EXPECT_EQ(find_command(name)->name, name);
  }
}

TEST(CommandNames, DispatchKindsOfTheSpecialCommands) {
  std::set<std::string> without_call;
  std::set<std::string> in_handler;
  for (const auto& entry : command_list()) {
    if (entry.kind == DispatchKind::WithoutCall) without_call.emplace(entry.name);
    if (entry.kind == DispatchKind::InHandler) in_handler.emplace(entry.name);
  }
  EXPECT_EQ(in_handler, (std::set<std::string>{"get_diagnostics_report", "set_diagnostics_enabled"}));
  EXPECT_EQ(without_call,
            (std::set<std::string>{"accessory_detect_presence", "browse_image_file", "check_firewall_status",
                                   "get_driver_status", "get_terminal_config", "get_terminal_info_new",
                                   "is_terminal_configured", "list_serial_ports", "mark_terminal_connected",
                                   "open_file_dialog", "phone_register_detect_devices"}));
}

using CommandTableDeathTest = ::testing::Test;

TEST_F(CommandTableDeathTest, RegisteringOutsideTheListStopsAtStart) {
  auto ok = [](CommandContext&) -> Result<json::Value> { return json::Value(); };
  EXPECT_DEATH({ CommandTable t; t.add("no_such_command", ok); }, "not a command of the program");
  EXPECT_DEATH({ CommandTable t; t.add("get_diagnostics_report", ok); }, "answered by the dispatcher itself");
  EXPECT_DEATH({ CommandTable t; t.add("get_product", ok); t.add("get_product", ok); }, "registered twice");
}

}  // namespace
}  // namespace pos::commands
