// Roles, baseline lists, the permission set, older defaults, and the rule that
// combines a role's baseline with a user's override rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/roles.hpp"

namespace {

using namespace std::string_view_literals;
using pos::accounts::PermissionOverride;

bool in(std::span<const std::string_view> keys, std::string_view key) {
  return std::ranges::find(keys, key) != keys.end();
}

bool in_set(std::string_view key) { return in(pos::accounts::baseline_permission_set(), key); }

std::vector<std::string> effective(std::string_view role, std::vector<PermissionOverride> overrides = {}) {
  return pos::accounts::effective_permissions_with_overrides(role, overrides);
}

TEST(RoleCatalogue, TenRolesInFixedOrderWithSortOrderPlacingPharmacistAfterCashier) {
  auto roles = pos::accounts::role_catalogue();
  auto ids = pos::accounts::baseline_role_ids();
  ASSERT_EQ(roles.size(), 10u);
  ASSERT_EQ(ids.size(), 10u);
  for (std::size_t i = 0; i < roles.size(); ++i) EXPECT_EQ(ids[i], roles[i].key) << i;
  EXPECT_EQ(ids.front(), "admin");
  EXPECT_EQ(ids.back(), "pharmacist");

  std::vector<pos::accounts::RoleDefinition> by_sort(roles.begin(), roles.end());
  std::ranges::sort(by_sort, {}, &pos::accounts::RoleDefinition::sort_order);
  std::vector<std::string_view> sorted_keys;
  for (const auto& role : by_sort) sorted_keys.push_back(role.key);
  EXPECT_EQ(sorted_keys, (std::vector{"admin"sv, "manager"sv, "supervisor"sv, "cashier"sv, "pharmacist"sv,
                                      "waiter"sv, "technician"sv, "warehouse"sv, "accountant"sv, "teacher"sv}));

  EXPECT_EQ(roles.front().label, "Owner");
  EXPECT_TRUE(roles.front().baseline.empty());
  EXPECT_EQ(roles[4].contribution_kind, "table_service");
}

TEST(RoleCatalogue, KnownRolesMatchKeysByteForByte) {
  struct Case {
    std::string_view role;
    bool known;
  };
  for (auto [role, known] : {Case{"pharmacist", true}, Case{"admin", true}, Case{"teacher", true},
                             Case{"Owner", false}, Case{"Manager", false}, Case{"cashier ", false},
                             Case{" cashier", false}, Case{"", false}, Case{"cashier\0"sv, false},
                             Case{"sales", false}}) {
    EXPECT_EQ(pos::accounts::is_known_role(role), known) << '"' << role << '"';
  }
}

TEST(RoleBaseline, ListsHaveTheirCountsAndKeepTheirOwnOrder) {
  struct Case {
    std::string_view role;
    std::size_t count;
    std::string_view first;
    std::string_view last;
  };
  for (auto [role, count, first, last] : {
           Case{"manager", 149, "accounts.view_others", "woocommerce_orders"},
           Case{"supervisor", 57, "accounts.view_others", "weighing_scale"},
           Case{"cashier", 41, "bookstore", "weighing_scale"},
           Case{"waiter", 17, "checkout", "time_clock.clock_in_out"},
           Case{"technician", 14, "accessory_check", "time_clock.clock_in_out"},
           Case{"warehouse", 19, "barcode_printing", "waste_tracking.add"},
           Case{"accountant", 14, "analytics", "rewind.view"},
           Case{"teacher", 6, "education", "time_clock.clock_in_out"},
           Case{"pharmacist", 19, "bookstore", "time_clock.clock_in_out"},
       }) {
    auto list = pos::accounts::role_baseline_permissions(role);
    ASSERT_TRUE(list) << role;
    EXPECT_EQ(list->size(), count) << role;
    EXPECT_EQ(list->front(), first) << role;
    EXPECT_EQ(list->back(), last) << role;
    EXPECT_TRUE(std::ranges::all_of(*list, in_set)) << role;
  }

  // The answered order is the list's own, not sorted.
  auto manager = *pos::accounts::role_baseline_permissions("manager");
  auto price_override = std::ranges::find(manager, "checkout.price_override");
  auto gift_card = std::ranges::find(manager, "checkout.gift_card_payment");
  EXPECT_LT(price_override, gift_card);
}

TEST(RoleBaseline, NoneForAdminAndForTextsThatAreNotRoleKeys) {
  for (std::string_view role : {"admin"sv, "Manager"sv, "cashier "sv, "Owner"sv, ""sv, "cashier\0"sv}) {
    EXPECT_FALSE(pos::accounts::role_baseline_permissions(role)) << '"' << role << '"';
  }
}

TEST(RoleBaseline, AnswersTheBuiltInDataWithoutCopying) {
  auto first = *pos::accounts::role_baseline_permissions("waiter");
  auto again = *pos::accounts::role_baseline_permissions("waiter");
  EXPECT_EQ(first.data(), again.data());
  EXPECT_EQ(first.data(), pos::accounts::role_catalogue()[4].baseline.data());
}

TEST(PermissionSet, TwoHundredDistinctKeysInAscendingByteOrder) {
  auto set = pos::accounts::baseline_permission_set();
  ASSERT_EQ(set.size(), 200u);
  EXPECT_EQ(std::ranges::adjacent_find(set, std::ranges::greater_equal{}), set.end());
  EXPECT_EQ(set.front(), "accessory_check");
  EXPECT_EQ(set.back(), "woocommerce_orders");

  // 153 keys come from the baseline lists; the other 47 only admin or an override grants.
  std::size_t from_baselines = 0;
  for (auto key : set) {
    bool listed = std::ranges::any_of(pos::accounts::baseline_role_ids(), [key](std::string_view role) {
      auto list = pos::accounts::role_baseline_permissions(role);
      return list && in(*list, key);
    });
    from_baselines += listed ? 1 : 0;
  }
  EXPECT_EQ(from_baselines, 153u);

  for (std::string_view key : {"accounts.add", "accounts.set_permission_override", "pharmacy.rx.dispense",
                               "remote_approvals.sale_void", "suppliers.delete", "electronics_register",
                               "pharmacy.dci.view"}) {
    EXPECT_TRUE(in_set(key)) << key;
  }
  for (std::string_view key : {"Sales", "sales ", "pharmacy", "accounts", "sales.view"}) {
    EXPECT_FALSE(in_set(key)) << key;
  }
}

TEST(LegacyDefaults, ByRoleAndKey) {
  struct Case {
    std::string_view role;
    std::string_view key;
    bool granted;
  };
  for (auto [role, key, granted] : {
           Case{"cashier", "checkout.hold", true},
           Case{"cashier", "sales.view_all", false},
           Case{"manager", "woocommerce_orders", true},
           Case{"manager", "sales.view_all", false},  // in the manager's baseline, not its older default
           Case{"accountant", "sales", false},
           Case{"accountant", "commercial_documents.compliance", true},
           Case{"admin", "accounts.delete", true},
           Case{"admin", "no.such.key", true},
           Case{"teacher", "sales", true},
           Case{"Manager", "woocommerce_orders", false},  // a label is treated like any other role
           Case{"nobody", "checkout.gift_card_payment", true},
           Case{"nobody", "analytics", false},
       }) {
    EXPECT_EQ(pos::accounts::legacy_role_default(role, key), granted) << role << ' ' << key;
  }

  // Every older default is a key of the permission set, so counting over the set gives the list sizes.
  auto granted_count = [](std::string_view role) {
    return std::ranges::count_if(pos::accounts::baseline_permission_set(),
                                 [role](std::string_view key) { return pos::accounts::legacy_role_default(role, key); });
  };
  EXPECT_EQ(granted_count("manager"), 84);
  EXPECT_EQ(granted_count("accountant"), 6);
  EXPECT_EQ(granted_count("waiter"), 23);
  EXPECT_EQ(granted_count("unknown"), 23);
  EXPECT_EQ(granted_count("admin"), 200);
}

TEST(EffectivePermissions, AdminHoldsTheWholeSetWhateverTheOverrides) {
  auto keys = effective("admin", {{"sales", false}, {"outside.catalogue", true}});
  ASSERT_EQ(keys.size(), 200u);
  EXPECT_EQ(keys.front(), "accessory_check");
  EXPECT_EQ(keys.back(), "woocommerce_orders");
  EXPECT_TRUE(std::ranges::binary_search(keys, "sales"));
  EXPECT_FALSE(std::ranges::binary_search(keys, "outside.catalogue"));
}

TEST(EffectivePermissions, OverridesAddAndRemoveFromTheBaseline) {
  auto without_sales = effective("manager", {{"sales", false}});
  EXPECT_EQ(without_sales.size(), 148u);
  EXPECT_FALSE(std::ranges::binary_search(without_sales, "sales"));

  auto with_accounts_add = effective("manager", {{"accounts.add", true}});
  EXPECT_EQ(with_accounts_add.size(), 150u);
  auto place = std::ranges::find(with_accounts_add, "accounts.add");
  ASSERT_NE(place, with_accounts_add.end());
  EXPECT_EQ(*std::next(place), "accounts.view_others");

  // Granting a held key or removing one not held changes nothing.
  auto cashier = effective("cashier");
  EXPECT_EQ(cashier.size(), 41u);
  EXPECT_EQ(effective("cashier", {{"checkout", true}, {"settings.manage", false}}), cashier);
}

TEST(EffectivePermissions, AnswerIsSortedByBytesAndEachKeyOnce) {
  auto keys = effective("waiter", {{"Zeta", true}, {"\xc3\x9c" "ber", true}, {"zz.outside", true}, {"kitchen", true}});
  EXPECT_EQ(std::ranges::adjacent_find(keys, std::ranges::greater_equal{}), keys.end());
  EXPECT_EQ(keys.size(), 17u + 3u);
  EXPECT_EQ(keys.front(), "Zeta");
  EXPECT_EQ(keys.back(), "\xc3\x9c" "ber");
}

TEST(EffectivePermissions, RoleWithoutBaselineHoldsOnlyWhatOverridesGrant) {
  EXPECT_TRUE(effective("Owner").empty());
  EXPECT_TRUE(effective("cashier ", {{"sales", false}}).empty());
  EXPECT_EQ(effective("Manager", {{"sales", true}, {"checkout", true}, {"customers", false}}),
            (std::vector<std::string>{"checkout", "sales"}));
}

}  // namespace
