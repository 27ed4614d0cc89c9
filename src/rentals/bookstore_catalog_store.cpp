#include "rentals/bookstore_catalog_store.hpp"

#include "accounts/audit_log_store.hpp"
#include "db/db_error.hpp"
#include "db/transaction.hpp"
#include "json/json.hpp"
#include "json/writer.hpp"
#include "rentals/bookstore_checks.hpp"

namespace pos::rentals {
namespace {

auto refuse(std::string_view message) { return db::sql_invalid_input_error_copy(message); }

Result<void> validate_additional_languages(const std::optional<std::string>& text) {
  if (!text) return {};
  const std::string list = trimmed(*text);
  if (list.empty()) return {};
  if (list.size() > 4096) return refuse("Additional languages are too long");
  const auto entries = json::parse_json_string_list(list);
  if (!entries) return refuse("Additional languages must be a JSON string array");
  if (entries->size() > 20) return refuse("Additional languages contain an invalid value");
  for (const auto& entry : *entries) {
    if (trimmed(entry).empty() || char_count(entry) > 64) return refuse("Additional languages contain an invalid value");
  }
  return {};
}

Result<void> check_lengths(const BookstoreCatalogProfile& p) {
  constexpr std::string_view kField = "Bookstore catalog field exceeds 1000 characters";
  for (const auto* text : {&p.title_ar, &p.title_fr, &p.title_en, &p.author, &p.publisher, &p.subject, &p.keywords}) {
    TRY(check_max_chars(*text, 1000, kField));
  }
  constexpr std::string_view kClass = "Bookstore catalog classification exceeds 250 characters";
  for (const auto* text : {&p.subtitle, &p.edition, &p.school_level, &p.grade, &p.curriculum, &p.academic_year}) {
    TRY(check_max_chars(*text, 250, kClass));
  }
  TRY(check_max_chars(p.language, 64, "Bookstore catalog language exceeds 64 characters"));
  TRY(check_max_chars(p.cover_url, 2048, "Bookstore cover URL is too long"));
  TRY(check_max_chars(p.metadata_source, 128, "Bookstore metadata source is too long"));
  TRY(check_max_chars(p.metadata_updated_at, 64, "Bookstore metadata timestamp is too long"));
  return {};
}

Result<BookstoreCatalogProfile> read_back(db::Connection& c, std::string_view barcode) {
  return db::query_row(c, "SELECT " + std::string(kProfileColumns) + " FROM bookstore_catalog_profiles WHERE product_barcode = ?1",
                       {barcode}, [](const db::Row& row) { return bookstore_catalog_profile_from_row(row, 0); });
}

}  // namespace

Result<BookstoreCatalogProfile> bookstore_catalog_profile_from_row(const db::Row& row, int f) {
  BookstoreCatalogProfile p;
  p.product_barcode = TRY(row.get_text(f + 0));
  std::optional<std::string>* texts[] = {&p.isbn10,   &p.isbn13,    &p.title_ar, &p.title_fr, &p.title_en,
                                         &p.subtitle, &p.author,    &p.publisher, &p.edition};
  for (int i = 0; i < 9; ++i) *texts[i] = TRY(row.get_optional_text(f + 1 + i));
  p.publication_year = TRY(row.get_optional_int32(f + 10));
  std::optional<std::string>* rest[] = {&p.language,      &p.additional_languages_json,
                                        &p.subject,       &p.keywords,
                                        &p.school_level,  &p.grade,
                                        &p.curriculum,    &p.academic_year,
                                        &p.cover_url,     &p.metadata_source,
                                        &p.metadata_updated_at, &p.created_at,
                                        &p.updated_at};
  for (int i = 0; i < 13; ++i) *rest[i] = TRY(row.get_optional_text(f + 11 + i));
  p.version = TRY(row.get_int64(f + 24));
  return p;
}

Result<BookstoreCatalogProfile> db_bookstore_upsert_catalog_profile(db::Database& db,
                                                                    const BookstoreCatalogProfile& p,
                                                                    std::string_view actor,
                                                                    std::chrono::system_clock::time_point now) {
  const std::string barcode = trimmed(p.product_barcode);
  if (barcode.empty() || char_count(barcode) > 128) return refuse("A valid product barcode is required");
  const auto isbns = TRY(validate_isbn(p.isbn10, p.isbn13));
  if (p.publication_year && (*p.publication_year < 1000 || *p.publication_year > 2200)) {
    return refuse("Publication year must be between 1000 and 2200");
  }
  TRY(check_lengths(p));
  TRY(validate_additional_languages(p.additional_languages_json));

  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  if (!TRY(db::query_row(*guard, "SELECT EXISTS(SELECT 1 FROM products WHERE barcode=?1)", {barcode},
                         [](const db::Row& row) { return row.get_bool(0); }))) {
    return refuse("The linked product does not exist");
  }
  for (const auto& [column, isbn] : {std::pair<std::string_view, const std::optional<std::string>*>{"isbn10", &isbns.isbn10},
                                     {"isbn13", &isbns.isbn13}}) {
    if (!*isbn) continue;
    const auto owner = TRY(db::query_optional_row(
        *guard,
        column == "isbn10" ? "SELECT product_barcode FROM bookstore_catalog_profiles WHERE isbn10=?1 AND product_barcode<>?2"
                           : "SELECT product_barcode FROM bookstore_catalog_profiles WHERE isbn13=?1 AND product_barcode<>?2",
        {**isbn, barcode}, db::read_text));
    if (owner) return refuse("This ISBN is already linked to another product");
  }
  const auto stored_version =
      TRY(db::query_optional_row(*guard, "SELECT version FROM bookstore_catalog_profiles WHERE product_barcode=?1",
                                 {barcode}, db::read_int64));
  std::string action;
  if (stored_version) {
    const auto changed = TRY(db::conn_execute(
        *guard,
        "UPDATE bookstore_catalog_profiles SET isbn10=?2, isbn13=?3, title_ar=?4, title_fr=?5, title_en=?6, "
        "subtitle=?7, author=?8, publisher=?9, edition=?10, publication_year=?11, language=?12, "
        "additional_languages_json=?13, subject=?14, keywords=?15, school_level=?16, grade=?17, curriculum=?18, "
        "academic_year=?19, cover_url=?20, metadata_source=?21, metadata_updated_at=?22, "
        "updated_at=CURRENT_TIMESTAMP, version=version+1 WHERE product_barcode=?1 AND version=?23",
        {barcode, isbns.isbn10, isbns.isbn13, p.title_ar, p.title_fr, p.title_en, p.subtitle, p.author, p.publisher,
         p.edition, p.publication_year, p.language, p.additional_languages_json, p.subject, p.keywords,
         p.school_level, p.grade, p.curriculum, p.academic_year, p.cover_url, p.metadata_source,
         p.metadata_updated_at, p.version}));
    if (changed == 0) return refuse("Catalog record changed elsewhere; reload before saving");
    action = "bookstore.catalog.updated";
  } else {
    TRY(db::conn_execute(
        *guard,
        "INSERT INTO bookstore_catalog_profiles (product_barcode, isbn10, isbn13, title_ar, title_fr, title_en, "
        "subtitle, author, publisher, edition, publication_year, language, additional_languages_json, subject, "
        "keywords, school_level, grade, curriculum, academic_year, cover_url, metadata_source, metadata_updated_at, "
        "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, "
        "?20, ?21, ?22, CURRENT_TIMESTAMP)",
        {barcode, isbns.isbn10, isbns.isbn13, p.title_ar, p.title_fr, p.title_en, p.subtitle, p.author, p.publisher,
         p.edition, p.publication_year, p.language, p.additional_languages_json, p.subject, p.keywords,
         p.school_level, p.grade, p.curriculum, p.academic_year, p.cover_url, p.metadata_source,
         p.metadata_updated_at}));
    action = "bookstore.catalog.created";
  }
  auto saved = TRY(read_back(*guard, barcode));
  const std::string details = "{\"isbn10\":" + json::json_value_to_text(json::json_value_from_opt_str(saved.isbn10)) +
                              ",\"isbn13\":" + json::json_value_to_text(json::json_value_from_opt_str(saved.isbn13)) +
                              ",\"version\":" + std::to_string(saved.version) + "}";
  TRY(accounts::insert_audit_log_entry(*guard,
                                       accounts::AuditRow{.action = action,
                                                          .user = std::string(actor),
                                                          .details = details,
                                                          .entity_type = "bookstore_catalog",
                                                          .entity_id = barcode,
                                                          .severity = "info"},
                                       now));
  TRY(tx.commit());
  return saved;
}

Result<std::optional<BookstoreCatalogProfile>> db_bookstore_get_catalog_profile(db::Database& db,
                                                                               std::string_view barcode) {
  auto guard = TRY(db.conn());
  auto statement = TRY(db::conn_prepare_cached(
      *guard, "SELECT " + std::string(kProfileColumns) + " FROM bookstore_catalog_profiles WHERE product_barcode = ?1"));
  TRY(statement.bind({barcode}));
  const auto row = TRY(statement.step());
  if (!row) return std::nullopt;
  return bookstore_catalog_profile_from_row(*row, 0);
}

}  // namespace pos::rentals
