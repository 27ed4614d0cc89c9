// The bodies of migrations v50 to v76, each run by the runner inside its
// savepoint migration_v<N> on the connection the runner holds. The run order
// and the descriptions live in v050_v076.cpp.
#pragma once

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::db::migrations {

Result<void> migration_v50(Connection& c);
Result<void> migration_v51(Connection& c);
Result<void> migration_v52(Connection& c);
Result<void> migration_v53(Connection& c);
Result<void> migration_v54(Connection& c);
Result<void> migration_v55(Connection& c);
Result<void> migration_v56(Connection& c);
Result<void> migration_v57(Connection& c);
Result<void> migration_v58(Connection& c);
Result<void> migration_v59(Connection& c);
Result<void> migration_v60(Connection& c);
Result<void> migration_v61(Connection& c);
Result<void> migration_v62(Connection& c);
Result<void> migration_v63(Connection& c);
Result<void> migration_v64(Connection& c);
Result<void> migration_v65(Connection& c);
Result<void> migration_v66(Connection& c);
Result<void> migration_v67(Connection& c);
Result<void> migration_v68(Connection& c);
Result<void> migration_v69(Connection& c);
Result<void> migration_v70(Connection& c);
Result<void> migration_v71(Connection& c);
Result<void> migration_v72(Connection& c);
Result<void> migration_v73(Connection& c);
Result<void> migration_v74(Connection& c);
Result<void> migration_v75(Connection& c);
Result<void> migration_v76(Connection& c);

// Shared by v59, v60 and v64: a first acquisition cycle for every
// registration that has none (only live ones when `live_only`), and the two
// triggers that mark a linked product serialized (v60 creates them when
// missing; v63 drops and re-creates them).
Result<void> insert_first_phone_cycles(Connection& c, bool live_only);
Result<void> create_serialized_mark_triggers(Connection& c);
Result<void> recreate_serialized_mark_triggers(Connection& c);

}  // namespace pos::db::migrations
