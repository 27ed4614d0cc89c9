#include "db/migrations/migration_list.hpp"

namespace pos::db {

void append_legacy_imports(std::vector<LegacyImport>&) {}

}  // namespace pos::db
