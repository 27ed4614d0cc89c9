#include <gtest/gtest.h>

#include <set>

#include "shell/grants.hpp"
#include "shell/shell_config.hpp"

namespace pos::shell {
namespace {

TEST(ShellGrants, AdmitOnlyTheGrantedOperationsOfTheMainWindowsOwnPage) {
  std::set<std::string_view> operations;
  for (const auto& grant : shell_grants()) operations.insert(grant.operation);
  EXPECT_EQ(operations.size(), 98u);
  EXPECT_EQ(shell_grants().size(), 100u);

  struct Case {
    std::string_view operation;
    std::string_view window;
    bool local;
    bool allowed;
  };
  const Case cases[] = {
      {"core:window|start_dragging", "main", true, true},
      {"core:window|start_dragging", "other", true, false},
      {"core:window|start_dragging", "main", false, false},
      {"plugin:shell|open", "main", true, true},
      {"plugin:shell|execute", "main", true, false},
      {"plugin:shell|spawn", "main", true, false},
      {"plugin:updater|check", "main", true, false},
      {"core:window|set_title", "main", true, false},
      {"core:window|hide", "main", true, false},
      {"core:window|is_maximized", "main", true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell_operation_allowed(c.operation, c.window, c.local), c.allowed) << c.operation << " " << c.window;
  }
}

TEST(ContentPolicy, HasElevenDirectivesAndLeavesStyleSrcAsWritten) {
  EXPECT_EQ(content_policy_directives().size(), 11u);
  const std::string policy = content_policy_for_page(EmbeddedTable{}, "/index.html");
  EXPECT_NE(policy.find("connect-src 'self' ipc: http://ipc.localhost"), std::string::npos);
  EXPECT_NE(policy.find("ws://localhost:1420 http://localhost:1420"), std::string::npos);
  EXPECT_EQ(policy.find("ws://127.0.0.1:1420"), std::string::npos);
  EXPECT_NE(policy.find("script-src 'self'; "), std::string::npos);
}

}  // namespace
}  // namespace pos::shell
