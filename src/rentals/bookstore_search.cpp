#include "rentals/bookstore_search.hpp"

#include <algorithm>

#include <unicode/uchar.h>

#include "db/statement.hpp"
#include "db/utf8.hpp"
#include "rentals/bookstore_catalog_store.hpp"
#include "rentals/bookstore_checks.hpp"

namespace pos::rentals {
namespace {

constexpr std::size_t kMaxWords = 12;
constexpr std::size_t kMaxWordChars = 64;

bool is_word_char(char32_t c) {
  const auto cp = static_cast<UChar32>(c);
  return u_hasBinaryProperty(cp, UCHAR_ALPHABETIC) || u_getIntPropertyValue(cp, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// The first `n` characters of valid UTF-8 text.
std::string first_chars(const std::string& text, std::size_t n) {
  std::size_t at = 0;
  for (std::size_t count = 0; at < text.size() && count < n; ++count) at += db::decode_utf8_char(text, at).length;
  return text.substr(0, at);
}

bool isbn_like(std::string_view q) {
  return std::all_of(q.begin(), q.end(),
                     [](char c) { return (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == 'X' || c == 'x'; });
}

// The match expression for the query, or none when it has no usable word.
std::optional<std::string> match_expression(const std::string& q, const std::optional<std::string>& candidate) {
  if (isbn_like(q) && candidate && candidate->size() >= 3) return catalog_prefix_term(*candidate);
  std::vector<std::string> words;
  for (auto& token : catalog_query_tokens(q)) {
    if (char_count(token) < 2) continue;
    if (words.size() == kMaxWords) break;
    words.push_back(first_chars(token, kMaxWordChars));
  }
  if (candidate && candidate->size() >= 3 && std::find(words.begin(), words.end(), *candidate) == words.end()) {
    words.push_back(*candidate);
  }
  if (words.empty()) return std::nullopt;
  std::string expression;
  for (const auto& word : words) {
    if (!expression.empty()) expression += " AND ";
    expression += catalog_prefix_term(word);
  }
  return expression;
}

constexpr std::string_view kCardColumns =
    "p.barcode, p.name, CASE WHEN p.price_cents != 0 OR p.price = 0 THEN p.price_cents "
    "ELSE CAST(ROUND(p.price * 100) AS INTEGER) END, p.stock_quantity, p.category, p.image_url, "
    "b.product_barcode, b.isbn10, b.isbn13, b.title_ar, b.title_fr, b.title_en, b.subtitle, b.author, b.publisher, "
    "b.edition, b.publication_year, b.language, b.additional_languages_json, b.subject, b.keywords, b.school_level, "
    "b.grade, b.curriculum, b.academic_year, b.cover_url, b.metadata_source, b.metadata_updated_at, b.created_at, "
    "b.updated_at, b.version";
constexpr int kCardColumnCount = 31;

Result<CatalogProductCard> read_catalog_product_card(const db::Row& row) {
  CatalogProductCard card;
  card.product_barcode = TRY(row.get_text(0));
  card.product_name = TRY(row.get_text(1));
  card.price_cents = TRY(row.get_int64(2));
  card.stock_quantity = TRY(row.get_int32(3));
  card.category = TRY(row.get_text(4));
  card.image_url = TRY(row.get_optional_text(5));
  card.profile = TRY(bookstore_catalog_profile_from_row(row, 6));
  return card;
}

}  // namespace

std::vector<std::string> catalog_query_tokens(std::string_view text) {
  std::vector<std::string> tokens;
  std::string current;
  for (std::size_t at = 0; at < text.size();) {
    const auto c = db::decode_utf8_char(text, at);
    if (c.valid && is_word_char(c.code_point)) {
      current.append(text.substr(at, c.length));
    } else if (!current.empty()) {
      tokens.push_back(std::move(current));
      current.clear();
    }
    at += c.length;
  }
  if (!current.empty()) tokens.push_back(std::move(current));
  return tokens;
}

std::string catalog_prefix_term(std::string_view word) {
  std::string term = "\"";
  for (const char c : word) {
    term += c;
    if (c == '"') term += '"';
  }
  return term + "\"*";
}

Result<CatalogSearchPage> db_bookstore_search_catalog(db::Database& db, const CatalogSearch& s) {
  auto guard = TRY(db.conn());
  std::vector<std::string> conditions{"1=1"};
  std::vector<db::SqlValue> params;
  // Column names come from this fixed list; values are always bound.
  const auto filter = [&](std::string_view column, const std::optional<std::string>& value) {
    if (!value) return;
    auto text = trimmed(*value);
    if (text.empty()) return;
    params.emplace_back(std::move(text));
    conditions.push_back("b." + std::string(column) + " COLLATE NOCASE = ?" + std::to_string(params.size()));
  };
  filter("school_level", s.school_level);
  filter("grade", s.grade);
  filter("curriculum", s.curriculum);
  filter("subject", s.subject);
  filter("academic_year", s.academic_year);

  std::optional<std::size_t> match_position;
  std::optional<std::size_t> isbn_position;
  if (s.query) {
    const std::string q = trimmed(*s.query);
    if (!q.empty()) {
      const auto candidate = filter_text_chars(q);
      if (const auto expression = match_expression(q, candidate)) {
        params.emplace_back(*expression);
        match_position = params.size();
        params.emplace_back(candidate.value_or(""));
        isbn_position = params.size();
      }
    }
  }
  std::string where;
  for (const auto& condition : conditions) where += (where.empty() ? "" : " AND ") + condition;
  const std::string profiles = " FROM bookstore_catalog_profiles b JOIN products p ON p.barcode=b.product_barcode";
  // With free text the index drives: its matches (with their rank, worked
  // out inside the index's own query) are joined to profiles and products.
  const std::string from =
      match_position
          ? " FROM (SELECT product_barcode AS fts_barcode, bm25(bookstore_catalog_fts) AS fts_rank "
            "FROM bookstore_catalog_fts WHERE bookstore_catalog_fts MATCH ?" + std::to_string(*match_position) +
                ") f JOIN bookstore_catalog_profiles b ON b.product_barcode=f.fts_barcode "
                "JOIN products p ON p.barcode=b.product_barcode"
          : profiles;

  const std::int64_t limit = std::clamp<std::int64_t>(s.limit, 1, 200);
  const std::int64_t offset = std::max<std::int64_t>(s.offset, 0);
  params.emplace_back(limit);
  const auto limit_position = params.size();
  params.emplace_back(offset);
  const auto offset_position = params.size();
  // The matches are ordered and counted on their keys alone; only the page's
  // rows are then read in full.
  std::string keys = "b.rowid AS page_profile, p.rowid AS page_product, p.name AS page_name, p.barcode AS page_barcode";
  std::string order = "page_name COLLATE NOCASE ASC, page_barcode ASC";
  if (isbn_position) {
    const auto k = std::to_string(*isbn_position);
    keys += ", CASE WHEN b.isbn13 = ?" + k + " OR b.isbn10 = ?" + k + " THEN 0 ELSE 1 END AS page_isbn, f.fts_rank AS page_rank";
    order = "page_isbn, page_rank, " + order;
  }
  const std::string page_sql = "SELECT " + keys + ", COUNT(*) OVER () AS page_total" + from + " WHERE " + where +
                               " ORDER BY " + order + " LIMIT ?" + std::to_string(limit_position) + " OFFSET ?" +
                               std::to_string(offset_position);
  auto statement = TRY(db::conn_prepare_cached(
      *guard, "SELECT " + std::string(kCardColumns) + ", page.page_total FROM (" + page_sql +
                  ") page JOIN bookstore_catalog_profiles b ON b.rowid = page.page_profile "
                  "JOIN products p ON p.rowid = page.page_product ORDER BY " + order));
  std::vector<db::Param> bound(params.begin(), params.end());
  TRY(statement.bind(bound));
  CatalogSearchPage page;
  std::optional<std::int64_t> total;
  while (true) {
    const auto row = TRY(statement.step());
    if (!row) break;
    page.items.push_back(TRY(read_catalog_product_card(*row)));
    if (!total) total = TRY(row->get_int64(kCardColumnCount));
  }
  if (total) {
    page.total = *total;
    return page;
  }
  // An empty page (nothing matches, or the offset is past the end) still
  // answers the number of matches.
  std::string count_where = where;
  std::string count_from = profiles;
  if (match_position) {
    count_from += " JOIN bookstore_catalog_fts ON bookstore_catalog_fts.product_barcode=b.product_barcode";
    count_where += " AND bookstore_catalog_fts MATCH ?" + std::to_string(*match_position);
  }
  auto count = TRY(db::conn_prepare_cached(*guard, "SELECT COUNT(*)" + count_from + " WHERE " + count_where));
  // The count names the filters and the match only: the ISBN, limit and
  // offset values at the end of the list are not bound.
  const std::size_t used = match_position ? *match_position : params.size() - 2;
  std::vector<db::Param> count_bound(params.begin(), params.begin() + static_cast<std::ptrdiff_t>(used));
  page.total = TRY(db::query_row(count, count_bound, db::read_int64));
  return page;
}

}  // namespace pos::rentals
