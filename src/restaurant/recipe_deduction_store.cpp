#include "restaurant/recipe_deduction_store.hpp"

#include <array>
#include <cmath>
#include <limits>

#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"
#include "restaurant/whole_units.hpp"

namespace pos::restaurant {
namespace {

// A share in whole thousandths, so that summing shares adds no binary
// fraction noise (0.333 + 0.333 + 0.334 must make exactly 1 unit).
std::int64_t thousandths(double value) { return db::round_half_away_saturating(value * 1000.0); }

Result<void> require_recipe_job(db::Connection& c, std::int64_t job_id, std::int64_t sale_id) {
  const auto found = TRY(db::query_optional_row(
      c, "SELECT id FROM sale_post_commit_jobs WHERE id = ?1 AND sale_id = ?2 AND kind = 'recipe_deduction'",
      {job_id, sale_id}, [](const db::Row& row) { return row.get_int64(0); }));
  if (!found)
    return std::unexpected(db::invalid_parameter_error("Post-commit job " + std::to_string(job_id) +
                                                       " is not a recipe deduction of sale " +
                                                       std::to_string(sale_id)));
  return {};
}

}  // namespace

Result<double> sale_ingredient_need(db::Connection& c, std::int64_t sale_id, const std::string& barcode) {
  std::int64_t need = 0;
  const std::array<db::Param, 2> params{db::Param(sale_id), db::Param(barcode)};
  TRY(db::for_each_row(
      c,
      "SELECT ri.quantity, r.yield_quantity, si.quantity FROM sale_items si "
      "JOIN recipes r ON r.product_barcode = si.barcode AND r.deleted_at IS NULL "
      "JOIN recipe_ingredients ri ON ri.recipe_id = r.id AND ri.product_barcode = ?2 "
      "WHERE si.sale_id = ?1 ORDER BY si.id, ri.id",
      params, [&](const db::Row& row) -> Result<void> {
        const double quantity = TRY(row.get_double(0));
        double yield = TRY(row.get_double(1));
        if (!(yield > 0.0)) yield = 1.0;
        const double sold = TRY(row.get_double(2));
        if (__builtin_add_overflow(need, thousandths(quantity * (1.0 / yield) * sold), &need))
          need = std::numeric_limits<std::int64_t>::max();
        return {};
      }));
  return static_cast<double>(need) / 1000.0;
}

Result<void> db_apply_post_commit_recipe_deduction_once(db::Database& db, std::int64_t job_id, std::int64_t sale_id,
                                                        const std::string& barcode, double deduction) {
  const std::string trimmed(db::trim_unicode(barcode));
  if (trimmed.empty() || !std::isfinite(deduction) || deduction <= 0.0) return {};

  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  auto tx = TRY(db::Transaction::immediate(c));
  TRY(require_recipe_job(c, job_id, sale_id));
  const auto product = TRY(db::query_optional_row(c, "SELECT id FROM products WHERE barcode = ?1", {trimmed},
                                                  [](const db::Row& row) { return row.get_int64(0); }));
  if (!product) return std::unexpected(db::invalid_parameter_error("Recipe ingredient '" + trimmed + "' not found"));

  // The amount comes from the stored sale, never from the caller's figure.
  const auto amount = whole_units_up(TRY(sale_ingredient_need(c, sale_id, trimmed)));
  if (amount <= 0) return tx.commit();

  const std::string effect_key = "recipe:" + std::to_string(sale_id) + ":" + trimmed;
  const auto added = TRY(db::conn_execute(c,
                                          "INSERT OR IGNORE INTO sale_post_commit_effects (effect_key, job_id, "
                                          "sale_id, kind) VALUES (?1, ?2, ?3, 'recipe_deduction')",
                                          {effect_key, job_id, sale_id}));
  if (added > 0) {
    TRY(db::conn_execute(c,
                         "UPDATE products SET stock_quantity = MAX(0, stock_quantity - ?2) WHERE barcode = ?1",
                         {trimmed, amount}));
  }
  return tx.commit();
}

}  // namespace pos::restaurant
