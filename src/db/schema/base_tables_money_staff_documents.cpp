#include "db/schema/base_schema.hpp"

namespace pos::db {

Result<void> create_customer_staff_and_document_tables(Connection&) { return {}; }

}  // namespace pos::db
