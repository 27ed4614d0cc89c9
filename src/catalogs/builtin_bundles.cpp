#include "catalogs/builtin_bundles.hpp"

#include <cstddef>

// Generated at build time from data/catalogs/*.json (embed_bundle.cmake).
namespace pos::catalogs::embedded {
extern const unsigned char case_bundle[];
extern const std::size_t case_bundle_size;
extern const unsigned char battery_bundle[];
extern const std::size_t battery_bundle_size;
extern const unsigned char display_bundle[];
extern const std::size_t display_bundle_size;
extern const unsigned char charging_bundle[];
extern const std::size_t charging_bundle_size;
extern const unsigned char screen_protector_bundle[];
extern const std::size_t screen_protector_bundle_size;
}  // namespace pos::catalogs::embedded

namespace pos::catalogs {
namespace {

std::string_view as_text(const unsigned char* bytes, std::size_t size) {
  return {reinterpret_cast<const char*>(bytes), size};
}

}  // namespace

std::string_view builtin_case_catalog_bundle() {
  return as_text(embedded::case_bundle, embedded::case_bundle_size);
}

std::string_view builtin_battery_catalog_bundle() {
  return as_text(embedded::battery_bundle, embedded::battery_bundle_size);
}

std::string_view builtin_display_catalog_bundle() {
  return as_text(embedded::display_bundle, embedded::display_bundle_size);
}

std::string_view builtin_charging_catalog_bundle() {
  return as_text(embedded::charging_bundle, embedded::charging_bundle_size);
}

std::string_view builtin_screen_protector_catalog_bundle() {
  return as_text(embedded::screen_protector_bundle, embedded::screen_protector_bundle_size);
}

}  // namespace pos::catalogs
