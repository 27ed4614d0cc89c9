// Taking a sold dish's ingredients off stock after the sale's commit, at most
// once per sale and ingredient however often the job is retried.
#pragma once

#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "db/database.hpp"

namespace pos::restaurant {

// Lowers the stock of the ingredient `barcode` (trimmed) by what the stored
// sale's lines with a live recipe need of it, in whole units and never below
// zero, and records the effect "recipe:<saleId>:<barcode>" with it. A blank
// barcode or a `deduction` that is not a finite number above zero is nothing
// to do; so is an ingredient the sale does not use. The job must be a stored
// "recipe_deduction" job of the sale.
Result<void> db_apply_post_commit_recipe_deduction_once(db::Database& db, std::int64_t job_id, std::int64_t sale_id,
                                                        const std::string& barcode, double deduction);

// What the sale's lines need of one ingredient: per line and ingredient row,
// quantity × (1 / yield, a yield of zero or less counting as 1) × the sold
// quantity, each share rounded to three decimals, summed.
Result<double> sale_ingredient_need(db::Connection& connection, std::int64_t sale_id, const std::string& barcode);

}  // namespace pos::restaurant
