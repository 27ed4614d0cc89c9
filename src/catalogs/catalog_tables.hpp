// The tables of the five compatibility catalogues: per catalogue a meta row
// per provider, its types or product lines, and its compatibility groups.
// Every routine works on the connection its caller holds and is safe to run
// again.
#pragma once

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::catalogs {

// Create the catalogue's tables and indexes (CREATE ... IF NOT EXISTS, one
// batch; a failure stops at that statement).
Result<void> ensure_case_catalog_schema(db::Connection& connection);
Result<void> ensure_screen_protector_catalog_schema(db::Connection& connection);

// These three also rebuild a groups table of an older layout: its groups,
// types and meta tables are dropped (in that order) and created anew, empty,
// for the next install to fill. The battery table counts as current once it
// has battery_code.
Result<void> ensure_display_catalog_schema(db::Connection& connection);
Result<void> ensure_charging_catalog_schema(db::Connection& connection);
Result<void> ensure_battery_catalog_schema(db::Connection& connection);

}  // namespace pos::catalogs
