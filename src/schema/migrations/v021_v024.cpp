// v21 to v24: rental contracts and reserved quantities, unique variant
// barcodes, wholesale pricing, and a unique second IMEI. Data that a new
// unique index or column would trip over is mended first, so no stored row
// can stop the till from starting.
#include <fmt/format.h>

#include "base/log.hpp"
#include "schema/migrations/v003_v025.hpp"
#include "schema/migrations/v003_v025_steps.hpp"
#include "db/schema_steps.hpp"
#include "db/statement.hpp"

namespace pos::db {
namespace {

using enum StepKind;

std::shared_ptr<spdlog::logger> logger() { return log::target("app_lib::database"); }

Result<void> rental_contracts(Connection& c) {
  TRY(run_schema_steps(c, {
      {Required, R"sql(CREATE TABLE IF NOT EXISTS rental_contracts (
                         id INTEGER PRIMARY KEY AUTOINCREMENT,
                         customer_id TEXT,
                         product_barcode TEXT NOT NULL,
                         variant_id INTEGER,
                         size_label TEXT,
                         deposit_amount_cents INTEGER NOT NULL DEFAULT 0,
                         rental_price_cents INTEGER NOT NULL DEFAULT 0,
                         rented_at TEXT NOT NULL,
                         due_at TEXT NOT NULL,
                         returned_at TEXT,
                         late_fee_cents INTEGER,
                         id_hold_type TEXT,
                         id_hold_number TEXT,
                         condition_out_notes TEXT,
                         condition_in_notes TEXT,
                         alteration_notes TEXT,
                         status TEXT NOT NULL DEFAULT 'active',
                         created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
                         updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
                         FOREIGN KEY (variant_id) REFERENCES product_variants(id)))sql"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_rental_contracts_status ON rental_contracts (status)"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_rental_contracts_due_at ON rental_contracts (due_at)"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_rental_contracts_customer_id ON rental_contracts (customer_id)"},
      {Tolerant, "CREATE INDEX IF NOT EXISTS idx_rental_contracts_product_barcode ON rental_contracts (product_barcode)"},
      {Tolerant, "ALTER TABLE products ADD COLUMN reserved_quantity INTEGER NOT NULL DEFAULT 0"},
      {Tolerant, "ALTER TABLE product_variants ADD COLUMN reserved_quantity INTEGER NOT NULL DEFAULT 0"},
  }));
  logger()->info("Created rental_contracts table and reserved_quantity columns");
  return {};
}

// One barcode that more than one variant carries.
Result<std::string> read_duplicate_variant_barcode_row(const Row& row) { return row.get_text(0); }
// One variant carrying a given barcode.
Result<std::int64_t> read_variant_id_row(const Row& row) { return row.get_int64(0); }

Result<bool> variant_barcode_taken(Connection& c, const std::string& barcode) {
  return query_row(c, "SELECT EXISTS (SELECT 1 FROM product_variants WHERE barcode = ?1)", {barcode},
                   [](const Row& row) { return row.get_bool(0); });
}

Result<void> unique_variant_barcodes(Connection& c) {
  const auto shared = TRY(query_rows(c, R"sql(
      SELECT barcode FROM product_variants WHERE barcode IS NOT NULL AND barcode != ''
      GROUP BY barcode HAVING COUNT(*) > 1)sql",
                                     {}, read_duplicate_variant_barcode_row));
  for (const std::string& barcode : shared) {
    const auto ids =
        TRY(query_rows(c, "SELECT id FROM product_variants WHERE barcode = ?1 ORDER BY id", {barcode}, read_variant_id_row));
    // The oldest variant keeps the barcode; the others get barcode-1,
    // barcode-2, ... skipping any suffix another variant already holds, so
    // the index can always be made.
    std::int64_t suffix = 0;
    for (std::size_t i = 1; i < ids.size(); ++i) {
      std::string renamed;
      do {
        renamed = fmt::format("{}-{}", barcode, ++suffix);
      } while (TRY(variant_barcode_taken(c, renamed)));
      TRY(conn_execute(c, "UPDATE product_variants SET barcode = ?1 WHERE id = ?2", {renamed, ids[i]}));
      logger()->info("Deduplicated variant barcode collision: {} -> {}", barcode, renamed);
    }
  }
  TRY(run_required(c, R"sql(CREATE UNIQUE INDEX IF NOT EXISTS idx_product_variants_barcode_unique
                            ON product_variants (barcode) WHERE barcode IS NOT NULL AND barcode != '')sql"));
  logger()->info("Added UNIQUE constraint on product_variants.barcode (deduplicated {} collision groups)", shared.size());
  return {};
}

Result<void> wholesale_pricing(Connection& c) {
  // Probed: a column someone already added by hand must not stop the start.
  TRY(add_column_if_missing(c, "customers", "customer_tier", "TEXT NOT NULL DEFAULT 'retail'"));
  TRY(run_required(c, "CREATE INDEX IF NOT EXISTS idx_customers_tier ON customers (customer_tier)"));
  TRY(add_column_if_missing(c, "products", "wholesale_price_cents", "INTEGER"));
  logger()->info("Added wholesale pricing support: customer_tier + wholesale_price_cents");
  return {};
}

// As v12 did for the first IMEI: the oldest phone keeps a shared second
// IMEI, the others lose it and carry it in their note.
constexpr std::string_view kClearDuplicateSecondImeis = R"sql(
  UPDATE phone_registrations
  SET notes = COALESCE(notes, '') || ' [DUP-IMEI2 cleared during v24 migration: ' || imei2 || ']',
      imei2 = NULL
  WHERE imei2 IS NOT NULL AND imei2 != ''
    AND id > (SELECT MIN(p.id) FROM phone_registrations p WHERE p.imei2 = phone_registrations.imei2))sql";

Result<void> unique_second_imei(Connection& c) {
  const std::int64_t cleared = TRY(conn_execute_no_params(c, kClearDuplicateSecondImeis));
  if (cleared > 0) logger()->info("Cleared {} duplicate second IMEIs before adding their unique index", cleared);
  TRY(run_required(c, R"sql(CREATE UNIQUE INDEX IF NOT EXISTS uq_phone_registrations_imei2
                            ON phone_registrations (imei2) WHERE imei2 IS NOT NULL AND imei2 != '')sql"));
  logger()->info("Added IMEI2 unique constraint for dual-SIM phones");
  return {};
}

}  // namespace

Migration migration_v21() {
  return {21, "Clothing Rentals: rental_contracts table and reserved stock quantities", rental_contracts};
}

Migration migration_v22() { return {22, "Add UNIQUE constraint on product_variants.barcode", unique_variant_barcodes}; }

Migration migration_v23() {
  return {23, "B2B wholesale pricing: customer_tier + wholesale_price_cents", wholesale_pricing};
}

Migration migration_v24() { return {24, "phone_registrations: partial unique index on imei2", unique_second_imei}; }

}  // namespace pos::db
