// A book's catalogue profile beside its product, and the search page of
// product cards that carry it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"

namespace pos::rentals {

inline std::int64_t first_version() { return 1; }

struct BookstoreCatalogProfile {
  std::string product_barcode;
  std::optional<std::string> isbn10;
  std::optional<std::string> isbn13;
  std::optional<std::string> title_ar;
  std::optional<std::string> title_fr;
  std::optional<std::string> title_en;
  std::optional<std::string> subtitle;
  std::optional<std::string> author;
  std::optional<std::string> publisher;
  std::optional<std::string> edition;
  std::optional<std::int32_t> publication_year;
  std::optional<std::string> language;
  std::optional<std::string> additional_languages_json;
  std::optional<std::string> subject;
  std::optional<std::string> keywords;
  std::optional<std::string> school_level;
  std::optional<std::string> grade;
  std::optional<std::string> curriculum;
  std::optional<std::string> academic_year;
  std::optional<std::string> cover_url;
  std::optional<std::string> metadata_source;
  std::optional<std::string> metadata_updated_at;
  std::optional<std::string> created_at;
  std::optional<std::string> updated_at;
  std::int64_t version = 1;
};
POS_RECORD(BookstoreCatalogProfile, "BookstoreCatalogProfile",
           field("product_barcode", &BookstoreCatalogProfile::product_barcode, required),
           field("isbn10", &BookstoreCatalogProfile::isbn10, optional),
           field("isbn13", &BookstoreCatalogProfile::isbn13, optional),
           field("title_ar", &BookstoreCatalogProfile::title_ar, optional),
           field("title_fr", &BookstoreCatalogProfile::title_fr, optional),
           field("title_en", &BookstoreCatalogProfile::title_en, optional),
           field("subtitle", &BookstoreCatalogProfile::subtitle, optional),
           field("author", &BookstoreCatalogProfile::author, optional),
           field("publisher", &BookstoreCatalogProfile::publisher, optional),
           field("edition", &BookstoreCatalogProfile::edition, optional),
           field("publication_year", &BookstoreCatalogProfile::publication_year, optional),
           field("language", &BookstoreCatalogProfile::language, optional),
           field("additional_languages_json", &BookstoreCatalogProfile::additional_languages_json, optional),
           field("subject", &BookstoreCatalogProfile::subject, optional),
           field("keywords", &BookstoreCatalogProfile::keywords, optional),
           field("school_level", &BookstoreCatalogProfile::school_level, optional),
           field("grade", &BookstoreCatalogProfile::grade, optional),
           field("curriculum", &BookstoreCatalogProfile::curriculum, optional),
           field("academic_year", &BookstoreCatalogProfile::academic_year, optional),
           field("cover_url", &BookstoreCatalogProfile::cover_url, optional),
           field("metadata_source", &BookstoreCatalogProfile::metadata_source, optional),
           field("metadata_updated_at", &BookstoreCatalogProfile::metadata_updated_at, optional),
           field("created_at", &BookstoreCatalogProfile::created_at, optional),
           field("updated_at", &BookstoreCatalogProfile::updated_at, optional),
           field("version", &BookstoreCatalogProfile::version, defaulted_by(first_version)));

struct CatalogProductCard {
  std::string product_barcode;
  std::string product_name;
  std::int64_t price_cents = 0;
  std::int32_t stock_quantity = 0;
  std::string category;
  std::optional<std::string> image_url;
  BookstoreCatalogProfile profile;
};
POS_RECORD(CatalogProductCard, "CatalogProductCard",
           field("product_barcode", &CatalogProductCard::product_barcode, required),
           field("product_name", &CatalogProductCard::product_name, required),
           field("price_cents", &CatalogProductCard::price_cents, required),
           field("stock_quantity", &CatalogProductCard::stock_quantity, required),
           field("category", &CatalogProductCard::category, required),
           field("image_url", &CatalogProductCard::image_url, optional),
           field("profile", &CatalogProductCard::profile, required));

struct CatalogSearchPage {
  std::vector<CatalogProductCard> items;
  std::int64_t total = 0;
};
POS_RECORD(CatalogSearchPage, "CatalogSearchPage",
           field("items", &CatalogSearchPage::items, required),
           field("total", &CatalogSearchPage::total, required));

}  // namespace pos::rentals
