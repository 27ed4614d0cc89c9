// The five catalogue packages built into the program, byte for byte as kept
// in data/catalogs/ (final line end included), so their SHA-256 is that of
// the files.
#pragma once

#include <string_view>

namespace pos::catalogs {

std::string_view builtin_case_catalog_bundle();
std::string_view builtin_battery_catalog_bundle();
std::string_view builtin_display_catalog_bundle();
std::string_view builtin_charging_catalog_bundle();
std::string_view builtin_screen_protector_catalog_bundle();

}  // namespace pos::catalogs
