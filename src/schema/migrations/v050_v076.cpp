// Migrations v50 to v76 in run order (v61 at its numeric place). The bodies
// are in the files of their ranges (v050_v053.cpp ... v074_v076.cpp).
#include "schema/migrations/migration_list.hpp"
#include "schema/migrations/v050_v076_bodies.hpp"

namespace pos::db {

void append_migrations_v50_to_v76(std::vector<MigrationStep>& steps) {
  using namespace migrations;
  const Migration list[] = {
      {50, "Rental contracts: financial settlement columns", migration_v50},
      {51, "Rental contracts: explicit security hold type", migration_v51},
      {52, "Stock take: operational workflow, scope, assignment, and audit fields", migration_v52},
      {53, "cost_price_history: audit trail of product cost changes", migration_v53},
      {54, "seed user_permission_overrides from legacy role_permissions blob", migration_v54},
      {55, "workforce model: branches, roles, org chart, employee details, exception context", migration_v55},
      {56, "stock movements: attribute to users.id instead of a name string", migration_v56},
      {57, "staff_requests: time off, shift swaps, cover, availability", migration_v57},
      {58, "phone registry editable device status", migration_v58},
      {59, "phone acquisition cycles: re-acquire and re-sell the same IMEI", migration_v59},
      {60, "serialized phone stock invariant and cycle repair", migration_v60},
      {61, "storage zones and waste recovery tracking", migration_v61},
      {62, "donor phone teardowns and salvaged part cost allocation", migration_v62},
      {63, "drop serialized stock ceiling triggers", migration_v63},
      {64, "reconcile handset possession to the acquisition cycle", migration_v64},
      {65, "phone_teardowns donor_prior_for_parts column", migration_v65},
      {66, "sales.customer_id for customer purchase history", migration_v66},
      {67, "Rental contracts: optional garment photo", migration_v67},
      {68, "Android security companion scans + audit", migration_v68},
      {69, "Telegram channel roles", migration_v69},
      {70, "trade-in tender columns on sales", migration_v70},
      {71, "customer checkout signals", migration_v71},
      {72, "remove duplicate manual VIP authorities", migration_v72},
      {73, "durable customer identity on service orders", migration_v73},
      {74, "bookstore catalog, school lists, and special orders", migration_v74},
      {75, "bookstore optimistic concurrency guard", migration_v75},
      {76, "indexed multilingual bookstore discovery", migration_v76},
  };
  for (const auto& migration : list) steps.push_back(migration);
}

}  // namespace pos::db
