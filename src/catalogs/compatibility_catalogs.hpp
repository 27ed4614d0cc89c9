// The catalogue work at the end of every start, after the last migration:
// the tables of each catalogue are ensured and its built-in package
// installed, in a fixed order, on the connection start-up holds.
#pragma once

#include "base/result.hpp"
#include "catalogs/bundle_records.hpp"
#include "db/connection.hpp"

namespace pos::catalogs {

// Removes what the screen-protector catalogue still holds under the former
// provider keys "Mietubl" and "mietubl" (groups, lines, meta row, in that
// order, in one savepoint), then installs the built-in screen-protector
// package. The first failure ends it.
Result<ScreenProtectorCatalogStatus> replace_screen_protector_catalog(db::Connection& connection);

// In order: screen-protector tables, replace_screen_protector_catalog,
// display tables and package, case tables and package, charging tables and
// package, battery tables and package. A database failure ends it with that
// error (what was installed before stays). A built-in package that the
// install refuses (in practice: an imported catalogue newer than it) is
// logged and skipped, keeping the installed catalogue, so it never stops the
// till from starting.
Result<void> install_compatibility_catalogs(db::Connection& connection);

}  // namespace pos::catalogs
