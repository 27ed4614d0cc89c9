#include "db/schema/base_schema.hpp"

namespace pos::db {

Result<void> create_sales_catalog_and_device_tables(Connection&) { return {}; }

}  // namespace pos::db
