#include <functional>

#include "accounts/roles.hpp"
#include "commands/guards.hpp"
#include "commands/permission_denied_audit.hpp"
#include "commands_test_support.hpp"
#include "db/db_test_support.hpp"

namespace pos::test {
namespace {

using namespace pos::commands;

struct DeniedRow {
  std::string entry_id, timestamp, user, details, entity_type, entity_id, severity;
  std::optional<std::string> old_value, new_value;
};

class GuardsTest : public CommandsTest {
 protected:
  std::string refusal(const Result<SessionUser>& result) {
    return result ? std::string("<passed>") : result.error().message;
  }

  std::vector<DeniedRow> denied() {
    auto g = guard();
    auto rows = db::query_rows(
        *g,
        "SELECT entry_id, timestamp, user, details, entity_type, entity_id, severity, old_value, new_value "
        "FROM audit_log WHERE action = 'permission.denied' ORDER BY id",
        {}, [](const db::Row& r) -> Result<DeniedRow> {
          return DeniedRow{TRY(r.get_text(0)), TRY(r.get_text(1)), TRY(r.get_text(2)),
                           TRY(r.get_text(3)), TRY(r.get_text(4)), TRY(r.get_text(5)),
                           TRY(r.get_text(6)), TRY(r.get_optional_text(7)), TRY(r.get_optional_text(8))};
        });
    EXPECT_TRUE(rows) << rows.error().message;
    return rows.value_or(std::vector<DeniedRow>{});
  }

  std::vector<std::string> denied_permissions() {
    std::vector<std::string> out;
    for (const auto& row : denied()) {
      auto details = json::parse_json_value_text(row.details);
      out.push_back(details ? *details->get("permission")->get_string() : row.details);
    }
    return out;
  }

  void add_sale(std::int64_t id, std::optional<std::int64_t> cashier) {
    auto g = guard();
    auto done = db::conn_execute(
        *g, "INSERT INTO sales (id, device_id, total_amount, items_count, cashier_id) VALUES (?1, 'till', 1.0, 1, ?2)",
        {id, cashier});
    ASSERT_TRUE(done) << done.error().message;
  }
};

// Every guard, as a command would call it.
const std::vector<std::pair<const char*, std::function<Result<SessionUser>(AppServices&)>>> kEveryGuard = {
    {"require_permission", [](AppServices& a) { return require_permission(a, "sales"); }},
    {"require_any_permission",
     [](AppServices& a) {
       const std::string_view keys[] = {"sales", "checkout"};
       return require_any_permission(a, keys);
     }},
    {"require_permission_or_phone_register",
     [](AppServices& a) { return require_permission_or_phone_register(a, "phone_deals"); }},
    {"require_admin", [](AppServices& a) { return require_admin(a); }},
    {"can_view_all_sales",
     [](AppServices& a) -> Result<SessionUser> { return TRY(can_view_all_sales(a)).user; }},
    {"require_sale_access", [](AppServices& a) { return require_sale_access(a, 1); }},
};

TEST_F(GuardsTest, WithoutAnActiveSessionEveryGuardFailsUnaudited) {
  for (const auto& [name, guard_fn] : kEveryGuard) EXPECT_EQ(refusal(guard_fn(services_)), kAuthenticationRequired) << name;
  // No writer stores an inactive record; the guards check the flag all the same.
  sign_in("Old", "admin", false);
  for (const auto& [name, guard_fn] : kEveryGuard) EXPECT_EQ(refusal(guard_fn(services_)), kInactiveUser) << name;
  session_.clear();
  EXPECT_EQ(refusal(require_session(session_)), kAuthenticationRequired);
  EXPECT_EQ(denied_rows(), 0);
}

TEST_F(GuardsTest, ARefusalAnswersTheKeyAndWritesOneAuditRowFirst) {
  const auto ana = sign_in("Ana", "cashier");
  EXPECT_EQ(refusal(require_permission(services_, "products.add")), "Permission denied: products.add");
  const auto rows = denied();
  ASSERT_EQ(rows.size(), 1u);
  const auto& row = rows[0];
  EXPECT_TRUE(row.entry_id.starts_with("audit-deny-1772359200250-")) << row.entry_id;
  EXPECT_EQ(row.timestamp, "2026-03-01T10:00:00.250+00:00");
  EXPECT_EQ(row.user, "Ana");
  EXPECT_EQ(row.details, "{\"actor_user_id\":" + std::to_string(ana.id) + ",\"permission\":\"products.add\"}");
  EXPECT_EQ(row.entity_type, "permission");
  EXPECT_EQ(row.entity_id, std::to_string(ana.id));
  EXPECT_EQ(row.severity, "medium");
  EXPECT_FALSE(row.old_value);
  EXPECT_FALSE(row.new_value);
}

TEST_F(GuardsTest, TheSameRefusalThroughTheDispatcher) {
  CommandTable table;
  table.add("delete_product", [](CommandContext& ctx) -> Result<json::Value> {
    TRY(ctx.arg<std::int64_t>("id"));
    TRY(ctx.require_permission("products.delete"));
    return json::Value("deleted");
  });
  start(std::move(table));
  sign_in("Ana", "manager");
  EXPECT_EQ(text_of(call("delete_product", "{\"id\":3}")), "Permission denied: products.delete");
  EXPECT_EQ(denied_permissions(), std::vector<std::string>{"products.delete"});
  sign_in("Root", "admin");
  EXPECT_EQ(text_of(call("delete_product", "{\"id\":3}")), "<ok: \"deleted\">");
}

TEST_F(GuardsTest, AnOverrideRowDecidesBothWaysAheadOfTheRole) {
  struct Case {
    const char* role;
    const char* key;
    std::optional<bool> override_row;
    bool granted;
  };
  const Case cases[] = {
      {"cashier", "products.add", std::nullopt, false},
      {"cashier", "products.add", true, true},
      {"cashier", "checkout", std::nullopt, true},
      {"cashier", "checkout", false, false},
      {"manager", "products.add", false, false},
      {"Manager", "sales", std::nullopt, false},  // a label, not a role key: no baseline
      {"Manager", "sales", true, true},
      {"cashier ", "checkout", std::nullopt, false},
      {"waiter", "not.in.any.catalogue", true, true},
      {"waiter", "Checkout", std::nullopt, false},  // keys are case-sensitive
  };
  int n = 0;
  for (const auto& c : cases) {
    const auto user = sign_in("user" + std::to_string(n++), c.role);
    if (c.override_row) set_override(user.id, c.key, *c.override_row);
    auto has = role_has_permission(*db_, user.id, c.role, c.key);
    ASSERT_TRUE(has) << has.error().message;
    EXPECT_EQ(*has, c.granted) << c.role << " / " << c.key;
    EXPECT_EQ(refusal(require_permission(services_, c.key)),
              c.granted ? "<passed>" : "Permission denied: " + std::string(c.key))
        << c.role << " / " << c.key;
  }
  EXPECT_EQ(denied_rows(), 6);
}

TEST_F(GuardsTest, AdminHoldsEveryKeyWhateverItsOverridesSay) {
  const auto root = sign_in("Root", "admin");
  set_override(root.id, "products.add", false);
  set_override(root.id, "sales", false);
  for (std::string_view key : accounts::baseline_permission_set())
    ASSERT_EQ(refusal(require_permission(services_, key)), "<passed>") << key;
  EXPECT_EQ(refusal(require_permission(services_, "no.such.key")), "<passed>");
  EXPECT_EQ(refusal(require_admin(services_)), "<passed>");
  EXPECT_EQ(denied_rows(), 0);

  // Only the exact role text is the administrator.
  sign_in("Boss", "Admin");
  EXPECT_EQ(refusal(require_admin(services_)), kAdministratorRequired);
  EXPECT_EQ(denied_permissions(), std::vector<std::string>{"<admin-only>"});
}

TEST_F(GuardsTest, AnyOfSeveralKeysAndItsAuditText) {
  const auto tim = sign_in("Tim", "cashier");
  const std::string_view first_refused[] = {"time_clock.view_others", "time_clock.clock_in_out"};
  EXPECT_EQ(refusal(require_any_permission(services_, first_refused)), "<passed>");
  EXPECT_EQ(denied_rows(), 0);

  const std::string_view both_refused[] = {"time_clock.view_others", "time_clock.manage"};
  EXPECT_EQ(refusal(require_any_permission(services_, both_refused)), "Permission denied");
  EXPECT_EQ(refusal(require_any_permission(services_, {})), "Permission denied");
  EXPECT_EQ(refusal(require_permission_or_phone_register(services_, "phone_deals")), "Permission denied");
  set_override(tim.id, "phone_register", true);
  EXPECT_EQ(refusal(require_permission_or_phone_register(services_, "phone_deals")), "<passed>");
  EXPECT_EQ(denied_permissions(), (std::vector<std::string>{"time_clock.view_others OR time_clock.manage", "",
                                                            "phone_deals OR phone_register"}));
}

TEST_F(GuardsTest, SalesHistoryScope) {
  const auto ana = sign_in("Ana", "cashier");
  const auto bob = add_user("Bob", "cashier");
  add_sale(1, ana.id);
  add_sale(2, bob);
  add_sale(3, std::nullopt);

  auto scope = can_view_all_sales(services_);
  ASSERT_TRUE(scope) << scope.error().message;
  EXPECT_EQ(scope->own_sales_only, ana.id);
  EXPECT_EQ(refusal(require_sale_access(services_, 1)), "<passed>");
  EXPECT_EQ(denied_rows(), 0);
  for (std::int64_t sale : {2, 3, 99}) EXPECT_EQ(refusal(require_sale_access(services_, sale)), kSaleOutsideScope);
  EXPECT_EQ(denied_permissions(), (std::vector<std::string>(3, "sales.view_all")));

  set_override(ana.id, "sales.view_all", true);
  scope = can_view_all_sales(services_);
  ASSERT_TRUE(scope);
  EXPECT_FALSE(scope->own_sales_only);
  EXPECT_EQ(refusal(require_sale_access(services_, 2)), "<passed>");

  // Lacking "sales" is refused before "sales.view_all" is looked at.
  sign_in("Tech", "technician");
  EXPECT_EQ(refusal(require_sale_access(services_, 1)), "Permission denied: sales");
  EXPECT_EQ(denied_permissions().back(), "sales");
}

TEST_F(GuardsTest, ADatabaseFailureIsNoRefusalAndWritesNothing) {
  sign_in("Ana", "cashier");
  exec("DROP TABLE user_permission_overrides");
  EXPECT_EQ(refusal(require_permission(services_, "sales")),
            "Failed to read permission override: no such table: user_permission_overrides");
  const std::string_view keys[] = {"sales", "checkout"};
  EXPECT_EQ(refusal(require_any_permission(services_, keys)),
            "Failed to read permission override: no such table: user_permission_overrides");
  EXPECT_EQ(denied_rows(), 0);
  // The administrator needs no query at all.
  sign_in("Root", "admin");
  EXPECT_EQ(refusal(require_permission(services_, "sales")), "<passed>");
}

TEST_F(GuardsTest, AFailedAuditWriteKeepsTheRefusalAndLogsAWarning) {
  sign_in("Ana \"the\" cashier", "cashier");
  exec("DROP TABLE audit_log");
  LogCapture log;
  EXPECT_EQ(refusal(require_permission(services_, "products.add")), "Permission denied: products.add");
  const auto lines = log.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(),
            "warning|Failed to write permission.denied audit row for actor='Ana \"the\" cashier' "
            "permission='products.add': no such table: audit_log");
}

TEST_F(GuardsTest, AnUnauthenticatedRefusalAndEscapedPermissionTexts) {
  audit_permission_denied(*db_, std::nullopt, "a \"quoted\" \\ key", kPinnedNow);
  const auto rows = denied();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].user, "(unauthenticated)");
  EXPECT_EQ(rows[0].entity_id, "0");
  EXPECT_EQ(rows[0].details, R"({"actor_user_id":null,"permission":"a \"quoted\" \\ key"})");
  // Ids of refusals in the same millisecond differ by their random part.
  EXPECT_NE(permission_denied_entry_id(kPinnedNow), permission_denied_entry_id(kPinnedNow));
}

}  // namespace
}  // namespace pos::test
