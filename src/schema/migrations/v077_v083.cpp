// v77 to v83: the feature modules that own their tables set them up through
// their own routines; v80 ties sales to the supplier who bought them.
#include "schema/migrations/v077_v105.hpp"

#include "base/log.hpp"
#include "customers/loyalty_schema.hpp"
#include "db/schema_probe.hpp"
#include "db/schema_steps.hpp"
#include "education/education_schema.hpp"
#include "electronics/electronics_register_schema.hpp"
#include "history/rewind_schema.hpp"
#include "phone/phone_deals_schema.hpp"
#include "phone/phone_shop_schema.hpp"
#include "purchasing/purchase_order_schema.hpp"

namespace pos::db {

namespace {

Result<void> migration_v80(Connection& c) {
  if (!TRY(column_exists(c, "sales", "supplier_id"))) {
    TRY(run_required(c, "ALTER TABLE sales ADD COLUMN supplier_id INTEGER REFERENCES suppliers(id)"));
  }
  TRY(run_required(c, "CREATE INDEX IF NOT EXISTS idx_sales_supplier_id ON sales(supplier_id)"));
  log::target("app_lib::database")->info("v80: sales.supplier_id ready for supplier purchase history");
  return {};
}

Result<void> migration_v81(Connection& c) {
  TRY(purchasing::migrate_purchase_orders(c));
  return history::create_rewind_schema(c);
}

}  // namespace

void append_migrations_v77_to_v83(std::vector<MigrationStep>& steps) {
  steps.push_back(Migration{77, "normalized transactional phone deals", phone::migrate_phone_deals});
  steps.push_back(Migration{78, "normalized phone shop operational records", phone::migrate_phone_shop_records});
  steps.push_back(
      Migration{79, "electronics register production hardening", electronics::migrate_electronics_register});
  steps.push_back(Migration{80, "sales.supplier_id for supplier purchase history", migration_v80});
  steps.push_back(Migration{81, "normalized purchase orders and Brantel Rewind foundation", migration_v81});
  steps.push_back(
      Migration{82, "Rewind customer effects and normalized loyalty activity", customers::migrate_loyalty_v81});
  steps.push_back(
      Migration{83, "normalized education and tutoring center operations", education::migrate_education_center});
}

}  // namespace pos::db
