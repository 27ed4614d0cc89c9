// The role catalogue, the nine baseline lists, the keys only admin or an override
// grants, and the older per-role defaults. The lists keep the order in which they
// are answered; the permission set is derived from them at compile time, so a key
// added to a list can never be missing from the set.
#include "accounts/roles.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <set>

namespace pos::accounts {
namespace {

// Baseline lists, each in the order role_baseline_permissions answers it.
constexpr std::string_view kManagerBaseline[] = {
    "accounts.view_others", "alerts.view", "analytics", "audit_log", "barcode_printing", "bookstore",
    "bookstore.catalog.manage", "bookstore.school_lists.manage", "bookstore.special_orders.manage", "bundles",
    "bundles.add", "bundles.edit", "cash_drawer", "cash_drawer.cash_in_out", "cash_drawer.open_close",
    "checkout", "checkout.credit_payment", "checkout.discount", "checkout.price_override",
    "checkout.gift_card_payment", "checkout.hold", "commercial_documents", "commercial_documents.add",
    "commercial_documents.compliance", "commercial_documents.convert", "commercial_documents.edit",
    "commercial_documents.exports", "commercial_documents.payments", "coupons", "coupons.add", "coupons.edit",
    "customer_credit", "customer_credit.add", "customer_credit.adjust", "customer_credit.payment",
    "customers", "customers.add", "customers.credit", "customers.edit", "dashboard", "document_designer",
    "education", "education.attendance.manage", "education.enrollments.manage", "education.fees.view",
    "education.groups.manage", "education.groups.view", "education.payments.collect",
    "education.sessions.view", "education.students.manage", "education.students.view", "employee_schedule",
    "employee_schedule.manage", "expenses", "expenses.add", "expenses.edit", "gift_cards", "gift_cards.add",
    "gift_cards.edit", "gift_cards.share", "goal", "goal.cancel", "goal.create", "import_products",
    "industry_profit", "inventory", "inventory.adjust", "inventory_adjustments", "inventory_adjustments.add",
    "inventory_adjustments.approve", "kitchen", "kitchen.update", "loyalty", "loyalty.adjust",
    "loyalty.manage", "owner_alerts", "owner_dashboard", "parts_recovery", "phone_register", "phone_deals",
    "phone_shop.contracts", "phone_shop.loaners", "phone_shop.rma", "accessory_check",
    "screen_protector_compatibility", "android_security", "price_scheduling", "price_scheduling.manage",
    "products", "products.add", "products.cost", "products.edit", "purchase_orders", "purchase_orders.create",
    "purchase_orders.receive", "quick_service", "recipes", "recipes.add", "recipes.edit", "report_builder",
    "report_builder.manage", "restaurant.add_items", "restaurant.comp", "restaurant.fire",
    "restaurant.merge_table", "restaurant.open_table", "restaurant.refund", "restaurant.reopen",
    "restaurant.serve", "restaurant.settle", "restaurant.transfer_table", "restaurant.view_timeline",
    "restaurant.void", "returns", "returns.add", "returns.edit", "rewind.view", "rewind.preview", "sales",
    "sales.create", "sales.export", "sales.view_all", "sales_comparison", "service_orders",
    "service_orders.add", "service_orders.edit", "settings", "settings.general", "settings.receipt",
    "shipments", "shipments.add", "shipments.bl", "split_bill_seat", "stock_take", "suppliers",
    "suppliers.add", "suppliers.edit", "table_management", "table_management.assign",
    "table_management.manage", "team_requests", "time_clock", "time_clock.clock_in_out", "time_clock.manage",
    "time_clock.view_others", "waste_tracking", "waste_tracking.add", "weighing_scale", "woocommerce_orders",
};

constexpr std::string_view kSupervisorBaseline[] = {
    "accounts.view_others", "alerts.view", "bookstore", "bookstore.school_lists.manage",
    "bookstore.special_orders.manage", "cash_drawer", "cash_drawer.cash_in_out", "cash_drawer.open_close",
    "checkout", "checkout.credit_payment", "checkout.discount", "checkout.price_override",
    "checkout.gift_card_payment", "checkout.hold", "customers", "customers.add", "customers.edit",
    "education", "education.attendance.manage", "education.enrollments.manage", "education.fees.view",
    "education.groups.manage", "education.groups.view", "education.payments.collect",
    "education.sessions.view", "education.students.manage", "education.students.view", "employee_schedule",
    "inventory", "kitchen", "kitchen.update", "loyalty", "quick_service", "restaurant.add_items",
    "restaurant.comp", "restaurant.fire", "restaurant.open_table", "restaurant.serve", "restaurant.settle",
    "restaurant.transfer_table", "restaurant.view_timeline", "restaurant.void", "returns", "returns.add",
    "sales", "split_bill_seat", "stock_take", "table_management", "table_management.assign",
    "table_management.manage", "team_requests", "time_clock", "time_clock.clock_in_out",
    "time_clock.view_others", "waste_tracking", "waste_tracking.add", "weighing_scale",
};

constexpr std::string_view kCashierBaseline[] = {
    "bookstore", "bookstore.special_orders.manage", "cash_drawer", "cash_drawer.cash_in_out",
    "cash_drawer.open_close", "checkout", "checkout.credit_payment", "checkout.gift_card_payment",
    "checkout.hold", "commercial_documents", "customers", "education", "education.enrollments.manage",
    "education.fees.view", "education.groups.view", "education.payments.collect", "education.sessions.view",
    "education.students.manage", "education.students.view", "kitchen", "kitchen.update", "loyalty",
    "quick_service", "restaurant.add_items", "restaurant.fire", "restaurant.open_table", "restaurant.serve",
    "restaurant.settle", "restaurant.view_timeline", "returns", "returns.add", "sales", "shipments",
    "split_bill_seat", "table_management", "table_management.assign", "time_clock", "time_clock.clock_in_out",
    "waste_tracking", "waste_tracking.add", "weighing_scale",
};

constexpr std::string_view kWaiterBaseline[] = {
    "checkout", "checkout.hold", "customers", "kitchen", "kitchen.update", "quick_service",
    "restaurant.add_items", "restaurant.fire", "restaurant.open_table", "restaurant.serve",
    "restaurant.settle", "restaurant.view_timeline", "split_bill_seat", "table_management",
    "table_management.assign", "time_clock", "time_clock.clock_in_out",
};

constexpr std::string_view kTechnicianBaseline[] = {
    "accessory_check", "android_security", "customers", "electronics_register", "inventory", "parts_recovery",
    "phone_register", "screen_protector_compatibility", "products", "service_orders", "service_orders.add",
    "service_orders.edit", "time_clock", "time_clock.clock_in_out",
};

constexpr std::string_view kWarehouseBaseline[] = {
    "barcode_printing", "bookstore", "bookstore.catalog.manage", "inventory", "inventory.adjust",
    "inventory_adjustments", "inventory_adjustments.add", "products", "purchase_orders",
    "purchase_orders.receive", "shipments", "shipments.add", "shipments.bl", "stock_take", "suppliers",
    "time_clock", "time_clock.clock_in_out", "waste_tracking", "waste_tracking.add",
};

constexpr std::string_view kAccountantBaseline[] = {
    "analytics", "audit_log", "commercial_documents", "commercial_documents.compliance",
    "commercial_documents.exports", "dashboard", "education", "education.fees.view",
    "education.payments.collect", "expenses", "sales", "sales.export", "sales.view_all", "rewind.view",
};

constexpr std::string_view kTeacherBaseline[] = {
    "education", "education.attendance.manage", "education.groups.view", "education.sessions.view",
    "time_clock", "time_clock.clock_in_out",
};

constexpr std::string_view kPharmacistBaseline[] = {
    "bookstore", "bookstore.special_orders.manage", "cash_drawer", "cash_drawer.cash_in_out",
    "cash_drawer.open_close", "checkout", "checkout.credit_payment", "checkout.gift_card_payment",
    "checkout.hold", "customers", "loyalty", "pharmacy.dci.view", "pharmacy.patients.view",
    "pharmacy.prescriptions.view", "returns", "returns.add", "sales", "time_clock", "time_clock.clock_in_out",
};

// Keys no baseline list holds: only admin or an override row grants them.
constexpr std::string_view kAdminOnlyKeys[] = {
    "accounts.add", "accounts.delete", "accounts.edit", "accounts.permissions",
    "accounts.set_permission_override", "accounts.set_target", "alerts.dismiss", "audit_log.clear",
    "cash_drawer.close", "cash_drawer.view", "checkout.dispense_rx", "customers.delete",
    "education.fees.manage", "education.payments.reverse", "expenses.delete", "gift_cards.delete",
    "inventory.manage", "inventory.receive", "pharmacy.dci.manage", "pharmacy.mutuelles.export_claims",
    "pharmacy.mutuelles.manage", "pharmacy.mutuelles.view", "pharmacy.patients.manage",
    "pharmacy.pharmacists.manage", "pharmacy.pharmacists.view", "pharmacy.prescriptions.manage",
    "pharmacy.rx.dispense", "products.delete", "remote_approvals.below_cost", "remote_approvals.cash_out",
    "remote_approvals.credit_adjustments", "remote_approvals.expenses", "remote_approvals.price_changes",
    "remote_approvals.request", "remote_approvals.returns", "remote_approvals.sale_discounts",
    "remote_approvals.sale_void", "remote_approvals.stock_reductions", "returns.delete", "rewind.apply",
    "sales.delete", "sales.deleted_history", "sales.restore", "service_orders.delete", "settings.features",
    "settings.manage", "suppliers.delete",
};

// What older versions gave each role before per-user overrides existed; any role
// but admin, manager and accountant (known or not) had the last list.
constexpr std::string_view kLegacyManager[] = {
    "analytics", "audit_log", "barcode_printing", "bundles", "bundles.add", "bundles.edit", "cash_drawer",
    "cash_drawer.cash_in_out", "cash_drawer.open_close", "checkout", "checkout.credit_payment",
    "checkout.discount", "checkout.gift_card_payment", "checkout.hold", "coupons", "coupons.add",
    "coupons.edit", "customers", "customers.add", "customers.credit", "customers.edit", "dashboard",
    "document_designer", "employee_schedule", "employee_schedule.manage", "expenses", "expenses.add",
    "expenses.edit", "gift_cards", "gift_cards.add", "gift_cards.edit", "gift_cards.share", "goal",
    "goal.cancel", "goal.create", "import_products", "inventory", "inventory.adjust", "kitchen",
    "kitchen.update", "loyalty", "loyalty.adjust", "loyalty.manage", "owner_alerts", "owner_dashboard",
    "price_scheduling", "price_scheduling.manage", "products", "products.add", "products.cost",
    "products.edit", "purchase_orders", "purchase_orders.create", "purchase_orders.receive", "quick_service",
    "recipes", "recipes.add", "recipes.edit", "report_builder", "report_builder.manage", "returns",
    "returns.add", "returns.edit", "sales", "sales.export", "settings", "settings.general",
    "settings.receipt", "split_bill_seat", "stock_take", "suppliers", "suppliers.add", "suppliers.edit",
    "table_management", "table_management.assign", "table_management.manage", "time_clock",
    "time_clock.clock_in_out", "time_clock.manage", "time_clock.view_others", "waste_tracking",
    "waste_tracking.add", "weighing_scale", "woocommerce_orders",
};

constexpr std::string_view kLegacyAccountant[] = {
    "analytics", "audit_log", "dashboard", "commercial_documents", "commercial_documents.exports",
    "commercial_documents.compliance",
};

constexpr std::string_view kLegacyOtherRoles[] = {
    "sales", "kitchen", "loyalty", "returns", "checkout", "customers", "time_clock", "cash_drawer",
    "returns.add", "quick_service", "checkout.hold", "kitchen.update", "weighing_scale", "waste_tracking",
    "split_bill_seat", "table_management", "waste_tracking.add", "cash_drawer.open_close",
    "cash_drawer.cash_in_out", "checkout.credit_payment", "table_management.assign",
    "time_clock.clock_in_out", "checkout.gift_card_payment",
};

constexpr std::span<const std::string_view> kBaselineLists[] = {
    kManagerBaseline, kSupervisorBaseline, kCashierBaseline, kWaiterBaseline, kTechnicianBaseline,
    kWarehouseBaseline, kAccountantBaseline, kTeacherBaseline, kPharmacistBaseline,
};

constexpr RoleDefinition kRoles[] = {
    {kAdminRole, "Owner", "team", {}, 10},
    {"manager", "Manager", "team", kManagerBaseline, 20},
    {"supervisor", "Supervisor", "team", kSupervisorBaseline, 30},
    {"cashier", "Cashier", "sales", kCashierBaseline, 40},
    {"waiter", "Waiter", "table_service", kWaiterBaseline, 50},
    {"technician", "Technician", "service_orders", kTechnicianBaseline, 60},
    {"warehouse", "Warehouse", "stock_movements", kWarehouseBaseline, 70},
    {"accountant", "Accountant", "team", kAccountantBaseline, 80},
    {"teacher", "Teacher", "team", kTeacherBaseline, 90},
    {"pharmacist", "Pharmacist", "sales", kPharmacistBaseline, 45},
};

constexpr auto kRoleIds = [] {
  std::array<std::string_view, std::size(kRoles)> ids{};
  std::ranges::transform(kRoles, ids.begin(), &RoleDefinition::key);
  return ids;
}();

// Every key of every list, duplicates included, sorted; the set is its distinct run.
constexpr std::size_t kListedKeyCount = [] {
  std::size_t n = std::size(kAdminOnlyKeys);
  for (auto list : kBaselineLists) n += list.size();
  return n;
}();

constexpr auto kListedKeysSorted = [] {
  std::array<std::string_view, kListedKeyCount> all{};
  auto out = all.begin();
  for (auto list : kBaselineLists) out = std::ranges::copy(list, out).out;
  std::ranges::copy(kAdminOnlyKeys, out);
  std::ranges::sort(all);
  return all;
}();

constexpr std::size_t kPermissionCount = [] {
  auto distinct = kListedKeysSorted;
  return static_cast<std::size_t>(std::ranges::distance(distinct.begin(), std::ranges::unique(distinct).begin()));
}();

constexpr auto kPermissionSet = [] {
  std::array<std::string_view, kPermissionCount> set{};
  std::ranges::unique_copy(kListedKeysSorted, set.begin());
  return set;
}();

// Compile-time checks of the data, so a slip while editing a list fails the build.

constexpr bool contains(std::span<const std::string_view> keys, std::string_view key) {
  return std::ranges::find(keys, key) != keys.end();
}

constexpr bool all_distinct(std::span<const std::string_view> keys) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (contains(keys.subspan(i + 1), keys[i])) return false;
  }
  return true;
}

// Lower-case words (letters, digits, underscores) joined by single dots.
constexpr bool is_key_text(std::string_view key) {
  bool word_started = false;
  for (char c : key) {
    if (c == '.') {
      if (!word_started) return false;
      word_started = false;
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') {
      word_started = true;
    } else {
      return false;
    }
  }
  return word_started;
}

constexpr bool in_some_baseline(std::string_view key) {
  return std::ranges::any_of(kBaselineLists, [key](auto list) { return contains(list, key); });
}

static_assert(std::size(kManagerBaseline) == 149);
static_assert(std::size(kSupervisorBaseline) == 57);
static_assert(std::size(kCashierBaseline) == 41);
static_assert(std::size(kWaiterBaseline) == 17);
static_assert(std::size(kTechnicianBaseline) == 14);
static_assert(std::size(kWarehouseBaseline) == 19);
static_assert(std::size(kAccountantBaseline) == 14);
static_assert(std::size(kTeacherBaseline) == 6);
static_assert(std::size(kPharmacistBaseline) == 19);
static_assert(std::size(kAdminOnlyKeys) == 47);
static_assert(std::size(kLegacyManager) == 84);
static_assert(std::size(kLegacyAccountant) == 6);
static_assert(std::size(kLegacyOtherRoles) == 23);

static_assert(std::ranges::all_of(kBaselineLists, all_distinct), "a baseline list repeats a key");
static_assert(all_distinct(kAdminOnlyKeys) && all_distinct(kLegacyManager) && all_distinct(kLegacyAccountant) &&
              all_distinct(kLegacyOtherRoles));
static_assert(std::ranges::none_of(kAdminOnlyKeys, in_some_baseline),
              "a key granted only by admin or an override appears in a baseline list");
static_assert(std::ranges::count_if(kPermissionSet, in_some_baseline) == 153);
static_assert(kPermissionSet.size() == 200);
static_assert(kPermissionSet.front() == "accessory_check" && kPermissionSet.back() == "woocommerce_orders");
static_assert(std::ranges::all_of(kPermissionSet, is_key_text));

// The conversion of older settings compares against these, so each must be a key
// the role system knows.
constexpr bool in_permission_set(std::string_view key) { return contains(kPermissionSet, key); }
static_assert(std::ranges::all_of(kLegacyManager, in_permission_set) &&
              std::ranges::all_of(kLegacyAccountant, in_permission_set) &&
              std::ranges::all_of(kLegacyOtherRoles, in_permission_set));

static_assert(std::size(kRoles) == 10 && all_distinct(kRoleIds));

const RoleDefinition* find_role(std::string_view role) {
  for (const auto& definition : kRoles) {
    if (definition.key == role) return &definition;
  }
  return nullptr;
}

}  // namespace

std::span<const RoleDefinition> role_catalogue() { return kRoles; }

bool is_known_role(std::string_view role) { return find_role(role) != nullptr; }

std::optional<std::span<const std::string_view>> role_baseline_permissions(std::string_view role) {
  const RoleDefinition* definition = find_role(role);
  if (definition == nullptr || definition->key == kAdminRole) return std::nullopt;
  return definition->baseline;
}

std::span<const std::string_view> baseline_permission_set() { return kPermissionSet; }

std::span<const std::string_view> baseline_role_ids() { return kRoleIds; }

bool legacy_role_default(std::string_view role, std::string_view key) {
  if (role == kAdminRole) return true;
  std::span<const std::string_view> defaults = kLegacyOtherRoles;
  if (role == "manager") {
    defaults = kLegacyManager;
  } else if (role == "accountant") {
    defaults = kLegacyAccountant;
  }
  return contains(defaults, key);
}

std::vector<std::string> effective_permissions_with_overrides(std::string_view role,
                                                              std::span<const PermissionOverride> overrides) {
  if (role == kAdminRole) return {kPermissionSet.begin(), kPermissionSet.end()};

  // std::less on string_view compares bytes as unsigned char, which is the answer's order.
  std::set<std::string_view> held;
  if (auto baseline = role_baseline_permissions(role)) held.insert(baseline->begin(), baseline->end());
  for (const auto& row : overrides) {
    if (row.effective) {
      held.insert(row.key);
    } else {
      held.erase(row.key);
    }
  }
  return {held.begin(), held.end()};
}

}  // namespace pos::accounts
