// Migrations v3 to v25, one function each, so that a test can build a plan
// of exactly the migrations it looks at. The program's run order is in
// v003_v025.cpp (v12 before v11; v32 between v13 and v14).
#pragma once

#include "db/migration_runner.hpp"

namespace pos::db {

// Sales, users and query indexes (v003_v010.cpp).
Migration migration_v3();
Migration migration_v4();
Migration migration_v5();
Migration migration_v6();
Migration migration_v7();
Migration migration_v8();
Migration migration_v9();
Migration migration_v10();

// Service orders out of the settings table (v011.cpp).
Migration migration_v11();
// Phone-shop workshop tables; vouchers, layaways, theft reports, credit
// applications (v012_v013.cpp).
Migration migration_v12();
Migration migration_v13();

// Sold serials, phone flags, price history, repair parts, supplier ledger,
// copilot inbox (v014_v018.cpp).
Migration migration_v14();
Migration migration_v15();
Migration migration_v16();
Migration migration_v17();
Migration migration_v18();

// Weighed products and clothing variants out of the settings table
// (v019_v020.cpp).
Migration migration_v19();
Migration migration_v20();

// Rentals, unique variant barcodes, wholesale pricing, second IMEI
// (v021_v024.cpp) and pharmacy (v025.cpp).
Migration migration_v21();
Migration migration_v22();
Migration migration_v23();
Migration migration_v24();
Migration migration_v25();

}  // namespace pos::db
