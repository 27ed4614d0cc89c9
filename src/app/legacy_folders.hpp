// Brings in the data folders of the maker's older product ("Quillscan" in the
// roaming data folder, "Quillscan-POS" in the local one) at start, before the
// database opens. Each pair is handled once: a marker in the current folder
// records the finished move, so later starts leave both folders alone.
//
// The live database is never touched: "store.db" and its "-wal"/"-shm"
// companions are copied, as one set, only when the current folder has no
// "store.db" at all; an older set that cannot be brought in stays where it is.
// Other files follow the larger-file rule, and a replaced file is kept as
// "<stem>.brantel-backup".
#pragma once

#include <filesystem>
#include <optional>

namespace pos::app {

inline constexpr const char* kLegacyMarkerName = ".legacy-migration-done";

// One pass over one pair (logged under "app_lib"); never fails.
void migrate_legacy_dir(const std::filesystem::path& older, const std::filesystem::path& current, bool top_level);

// Both pairs, each at most once (marker). `roaming` and `local` are the XDG
// base folders; either may be absent.
void migrate_legacy_folders(const std::optional<std::filesystem::path>& roaming,
                            const std::optional<std::filesystem::path>& local);

}  // namespace pos::app
