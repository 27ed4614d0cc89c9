// Catalogue profiles of book products: one per barcode, versioned, with a
// full-text row that the schema's triggers keep in step.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "db/statement.hpp"
#include "rentals/bookstore_catalog_records.hpp"

namespace pos::rentals {

// The 25 profile columns in table order, for a select list.
inline constexpr std::string_view kProfileColumns =
    "product_barcode, isbn10, isbn13, title_ar, title_fr, title_en, subtitle, author, publisher, edition, "
    "publication_year, language, additional_languages_json, subject, keywords, school_level, grade, curriculum, "
    "academic_year, cover_url, metadata_source, metadata_updated_at, created_at, updated_at, version";

// The profile from columns first .. first + 24.
Result<BookstoreCatalogProfile> bookstore_catalog_profile_from_row(const db::Row& row, int first);

// Validates and creates or updates (version-guarded) the profile, writes the
// audit entry under `actor`; answers the profile as stored.
Result<BookstoreCatalogProfile> db_bookstore_upsert_catalog_profile(db::Database& db,
                                                                    const BookstoreCatalogProfile& profile,
                                                                    std::string_view actor,
                                                                    std::chrono::system_clock::time_point now);
// The barcode exactly as given; none when there is no profile.
Result<std::optional<BookstoreCatalogProfile>> db_bookstore_get_catalog_profile(db::Database& db,
                                                                               std::string_view barcode);

}  // namespace pos::rentals
