#include "sales/sale_deletion_refusals.hpp"

#include <array>
#include <string>
#include <string_view>

#include "db/db_error.hpp"
#include "db/statement.hpp"

namespace pos::sales {
namespace {

struct LastingEffect {
  std::string_view what;
  std::string_view exists_sql;  // ?1 is the sale id
};

constexpr std::array<LastingEffect, 10> kLastingEffects = {{
    {"its customer purchase totals",
     "SELECT EXISTS(SELECT 1 FROM customer_sale_effects WHERE sale_id = ?1)"},
    {"its loyalty points", "SELECT EXISTS(SELECT 1 FROM loyalty_transactions WHERE sale_id = ?1)"},
    {"its gift-card payment",
     "SELECT EXISTS(SELECT 1 FROM gift_card_transactions WHERE reference = 'Sale #' || ?1)"},
    {"its store-credit payment", "SELECT EXISTS(SELECT 1 FROM credit_transactions WHERE sale_id = ?1)"},
    {"its sold voucher codes", "SELECT EXISTS(SELECT 1 FROM voucher_codes WHERE sold_sale_id = ?1)"},
    {"its handset and serial-number records",
     "SELECT EXISTS(SELECT 1 FROM sale_items si WHERE si.sale_id = ?1 AND ("
     "NULLIF(TRIM(si.imei), '') IS NOT NULL OR NULLIF(TRIM(si.serial_number), '') IS NOT NULL "
     "OR COALESCE(si.serials, '') NOT IN ('', '[]') OR si.phone_registration_id IS NOT NULL "
     "OR si.phone_register_id IS NOT NULL OR si.phone_cycle_id IS NOT NULL "
     "OR EXISTS(SELECT 1 FROM sold_imeis WHERE sale_item_id = si.id) "
     "OR EXISTS(SELECT 1 FROM sold_serials WHERE sale_item_id = si.id) "
     "OR EXISTS(SELECT 1 FROM phone_acquisition_cycles WHERE sold_sale_item_id = si.id))) "
     "OR EXISTS(SELECT 1 FROM pending_phone_lifecycle_updates WHERE sale_id = ?1) "
     "OR EXISTS(SELECT 1 FROM phone_deal_consignments WHERE sold_sale_id = ?1) "
     "OR EXISTS(SELECT 1 FROM sales WHERE id = ?1 AND (trade_in_amount_cents != 0 OR trade_in_amount != 0))"},
    {"its exchange",
     "SELECT EXISTS(SELECT 1 FROM sales WHERE id = ?1 AND exchange_of_sale_id IS NOT NULL) "
     "OR EXISTS(SELECT 1 FROM sales WHERE exchange_of_sale_id = ?1) "
     "OR EXISTS(SELECT 1 FROM sale_exchange_returns WHERE exchange_sale_id = ?1) "
     "OR EXISTS(SELECT 1 FROM sale_exchange_returns x JOIN sale_items si ON si.id = x.sale_item_id "
     "WHERE si.sale_id = ?1)"},
    {"its controlled-substance register entries",
     "SELECT EXISTS(SELECT 1 FROM controlled_substance_log WHERE sale_id = CAST(?1 AS TEXT))"},
    {"its recorded returns", "SELECT EXISTS(SELECT 1 FROM returns WHERE original_sale_id = ?1)"},
    {"its layaway", "SELECT EXISTS(SELECT 1 FROM layaway_orders WHERE finalized_sale_id = ?1)"},
}};

}  // namespace

Result<void> refuse_sale_with_lasting_effects(db::Connection& connection, std::int64_t sale_id) {
  for (const auto& effect : kLastingEffects) {
    if (TRY(db::query_row(connection, effect.exists_sql, {sale_id}, db::read_int64)) == 0) continue;
    return std::unexpected(db::invalid_parameter_error("This sale cannot be deleted: " + std::string(effect.what) +
                                                       " cannot be undone; issue a return instead"));
  }
  return {};
}

}  // namespace pos::sales
