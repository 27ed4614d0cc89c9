#include "catalog/compact_barcode_store.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "db/db_error.hpp"
#include "db/schema_probe.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"

namespace pos::catalog {
namespace {

constexpr std::string_view kAliasTable = "product_barcode_aliases";
constexpr std::size_t kMaxTypedDigits = 16;
// A fresh code's insert can lose a race on the unique index only when another
// writer slipped in; a few retries settle it.
constexpr int kMintAttempts = 8;

constexpr std::string_view kExhausted = "Brantel Compact barcode sequence exhausted";
constexpr std::string_view kProductNotFound = "Product not found for Brantel Compact barcode";

Result<bool> row_exists(db::Connection& c, std::string_view sql, std::string_view text) {
  return TRY(db::query_optional_row(c, sql, {text}, db::read_int64)).has_value();
}

// Checks that set and ensure run at the start of their transaction.
Result<void> require_schema_and_product(db::Connection& c, std::int64_t product_id) {
  if (!has_table(c, kAliasTable))
    return db::sql_invalid_input_error_copy("Brantel Compact barcode schema is not ready");
  auto found = TRY(db::query_optional_row(c, "SELECT id FROM products WHERE id = ?1", {product_id}, db::read_int64));
  if (!found) return db::sql_invalid_input_error_copy(kProductNotFound);
  return {};
}

Result<void> write_next_value(db::Connection& c, std::int64_t next_value) {
  TRY(db::conn_execute(c, "UPDATE brantel_compact_barcode_seq SET next_value = ?1 WHERE id = 1", {next_value}));
  return {};
}

// The first mintable number at or after `n`: even, at least six digits, and
// of an even digit count (seven-digit values jump to 10000000).
Result<std::int64_t> first_candidate_from(std::int64_t n) {
  if (n > kLastMintedCode) return db::sql_invalid_input_error_copy(kExhausted);
  std::int64_t c = n % 2 == 0 ? n : n + 1;
  if (c > kLastMintedCode) return db::sql_invalid_input_error_copy(kExhausted);
  c = std::max(c, kFirstMintedCode);
  const std::size_t digits = std::to_string(c).size();
  if (digits % 2 == 1) {
    std::int64_t next_length = 1;
    for (std::size_t i = 0; i < digits; ++i) next_length *= 10;
    c = next_length;
    if (c > kLastMintedCode) return db::sql_invalid_input_error_copy(kExhausted);
  }
  return c;
}

// Keeps the sequence ahead of a code typed by hand, so minting never has to
// walk over it. Only codes in the minted range move it: a long typed code
// (sixteen digits fit) would otherwise push the sequence past its end and
// stop all minting for good.
Result<void> keep_sequence_ahead_of(db::Connection& c, std::string_view code) {
  std::int64_t m = 0;
  const auto [end, error] = std::from_chars(code.data(), code.data() + code.size(), m);
  if (error != std::errc() || end != code.data() + code.size()) return {};
  if (m < kFirstMintedCode || m > kLastMintedCode) return {};
  auto stored = db::query_row(c, "SELECT next_value FROM brantel_compact_barcode_seq WHERE id = 1", {}, db::read_int64);
  const std::int64_t next_value = stored.value_or(kFirstMintedCode);
  if (m >= next_value) TRY(write_next_value(c, m % 2 == 0 ? m + 2 : m + 3));
  return {};
}

bool mentions_unique(std::string_view message) {
  std::string lower(message);
  std::ranges::transform(lower, lower.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  return lower.find("unique") != std::string::npos;
}

Result<void> insert_compact_alias(db::Connection& c, std::int64_t product_id, std::string_view code) {
  TRY(db::conn_execute(c, "INSERT INTO product_barcode_aliases (product_id, barcode, kind) VALUES (?1, ?2, ?3)",
                       {product_id, code, kCompactBarcodeKind}));
  return {};
}

// The product with this main barcode (trimmed); none also when the lookup fails.
std::optional<std::int64_t> product_id_by_main_barcode(db::Connection& c, std::string_view product_barcode) {
  auto found = db::query_optional_row(c, "SELECT id FROM products WHERE barcode = ?1",
                                      {db::trim_unicode(product_barcode)}, db::read_int64);
  return found ? *found : std::nullopt;
}

Result<std::int64_t> resolve_product_for_write(db::Database& db, std::string_view product_barcode) {
  auto guard = TRY(db.conn());
  auto id = product_id_by_main_barcode(*guard, product_barcode);
  if (!id) return db::sql_invalid_input_error_copy(kProductNotFound);
  return *id;
}

}  // namespace

bool has_table(db::Connection& connection, std::string_view table) {
  return db::table_exists(connection, table).value_or(false);
}

Result<std::string> normalize_compact_barcode_input(std::string_view input) {
  std::string digits;
  for (char ch : input)
    if (ch >= '0' && ch <= '9') digits.push_back(ch);
  if (digits.empty()) return db::sql_invalid_input_error_copy("Enter a numeric Brantel Compact barcode");
  if (digits.size() > kMaxTypedDigits)
    return db::sql_invalid_input_error_copy("Brantel Compact barcodes must be at most 16 digits");
  if (digits.find_first_not_of('0') == std::string::npos)
    return db::sql_invalid_input_error_copy("Brantel Compact barcode cannot be all zeros");
  return digits;
}

Result<std::string> next_compact_barcode(db::Connection& connection) {
  std::int64_t n = TRY(
      db::query_row(connection, "SELECT next_value FROM brantel_compact_barcode_seq WHERE id = 1", {}, db::read_int64));
  while (true) {
    const std::int64_t c = TRY(first_candidate_from(n));
    const std::string candidate = std::to_string(c);
    // Both tests always run, so a failing one is never hidden by the other.
    const bool alias_taken =
        TRY(row_exists(connection, "SELECT 1 FROM product_barcode_aliases WHERE barcode = ?1", candidate));
    const bool main_taken = TRY(row_exists(connection, "SELECT 1 FROM products WHERE barcode = ?1", candidate));
    TRY(write_next_value(connection, c + 2));
    if (!alias_taken && !main_taken) return candidate;
    n = c + 2;
  }
}

Result<std::optional<std::string>> compact_barcode_for_product(db::Connection& connection, std::int64_t product_id) {
  if (!has_table(connection, kAliasTable)) return std::optional<std::string>();
  return db::query_optional_row(
      connection, "SELECT barcode FROM product_barcode_aliases WHERE product_id = ?1 AND kind = ?2 LIMIT 1",
      {product_id, kCompactBarcodeKind}, db::read_text);
}

Result<std::optional<std::int64_t>> find_product_id_by_compact_barcode(db::Connection& connection,
                                                                       std::string_view barcode) {
  const std::string_view trimmed = db::trim_unicode(barcode);
  if (trimmed.empty() || !has_table(connection, kAliasTable)) return std::optional<std::int64_t>();
  return db::query_optional_row(connection, "SELECT product_id FROM product_barcode_aliases WHERE barcode = ?1 LIMIT 1",
                                {trimmed}, db::read_int64);
}

Result<std::optional<std::string>> db_get_brantel_compact_barcode(db::Database& db, std::int64_t product_id) {
  auto guard = TRY(db.conn());
  return compact_barcode_for_product(*guard, product_id);
}

Result<std::optional<std::string>> db_get_brantel_compact_barcode_by_product_barcode(db::Database& db,
                                                                                     std::string_view product_barcode) {
  auto guard = TRY(db.conn());
  auto id = TRY(db::query_optional_row(*guard, "SELECT id FROM products WHERE barcode = ?1",
                                       {db::trim_unicode(product_barcode)}, db::read_int64));
  if (!id) return std::optional<std::string>();
  return compact_barcode_for_product(*guard, *id);
}

Result<std::string> db_set_brantel_compact_barcode(db::Database& db, std::int64_t product_id,
                                                   std::string_view code_input) {
  const std::string code = TRY(normalize_compact_barcode_input(code_input));
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  auto tx = TRY(db::Transaction::immediate(c));
  TRY(require_schema_and_product(c, product_id));
  if (TRY(row_exists(c, "SELECT 1 FROM products WHERE barcode = ?1", code)))
    return db::sql_invalid_input_error_copy("That code is already used as a product barcode");
  auto owner = TRY(db::query_optional_row(
      c, "SELECT product_id FROM product_barcode_aliases WHERE barcode = ?1 AND product_id != ?2 LIMIT 1",
      {code, product_id}, db::read_int64));
  if (owner)
    return db::sql_invalid_input_error_copy("That Brantel Compact barcode is already assigned to another product");

  const auto current = TRY(compact_barcode_for_product(c, product_id));
  if (!current) {
    TRY(insert_compact_alias(c, product_id, code));
  } else if (*current == code) {
    TRY(tx.commit());
    return code;
  } else {
    TRY(db::conn_execute(c, "UPDATE product_barcode_aliases SET barcode = ?1 WHERE product_id = ?2 AND kind = ?3",
                         {code, product_id, kCompactBarcodeKind}));
  }
  TRY(keep_sequence_ahead_of(c, code));
  TRY(tx.commit());
  return code;
}

Result<std::string> db_set_brantel_compact_barcode_by_product_barcode(db::Database& db,
                                                                     std::string_view product_barcode,
                                                                     std::string_view code_input) {
  const std::int64_t id = TRY(resolve_product_for_write(db, product_barcode));
  return db_set_brantel_compact_barcode(db, id, code_input);
}

Result<std::string> db_ensure_brantel_compact_barcode(db::Database& db, std::int64_t product_id) {
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  auto tx = TRY(db::Transaction::immediate(c));
  TRY(require_schema_and_product(c, product_id));
  if (auto existing = TRY(compact_barcode_for_product(c, product_id))) {
    TRY(tx.commit());
    return *existing;
  }
  for (int attempt = 0; attempt < kMintAttempts; ++attempt) {
    const std::string candidate = TRY(next_compact_barcode(c));
    auto inserted = insert_compact_alias(c, product_id, candidate);
    if (inserted) {
      TRY(tx.commit());
      return candidate;
    }
    if (!mentions_unique(inserted.error().message)) return std::unexpected(inserted.error());
    if (auto existing = TRY(compact_barcode_for_product(c, product_id))) {
      TRY(tx.commit());
      return *existing;
    }
  }
  return db::sql_invalid_input_error_copy("Could not allocate a unique Brantel Compact barcode");
}

Result<std::string> db_ensure_brantel_compact_barcode_by_product_barcode(db::Database& db,
                                                                         std::string_view product_barcode) {
  const std::int64_t id = TRY(resolve_product_for_write(db, product_barcode));
  return db_ensure_brantel_compact_barcode(db, id);
}

}  // namespace pos::catalog
