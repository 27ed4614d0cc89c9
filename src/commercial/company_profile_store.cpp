#include "commercial/company_profile_store.hpp"

#include "db/statement.hpp"
#include "db/value_helpers.hpp"

namespace pos::commercial {
namespace {

constexpr std::string_view kProfileQuery =
    "SELECT business_name, legal_form, ice, if_number, rc, tp, cnss, address, city, country, phone, email, "
    "tax_regime, auto_entrepreneur_mode, legal_mentions, invoice_prefix, quote_prefix, delivery_note_prefix, "
    "credit_note_prefix, bca_prefix, br_prefix, faf_prefix, avf_prefix, sale_account_code, purchase_account_code, "
    "receivable_account_code, payable_account_code, bank_account_code, vat_collect_account_code, "
    "vat_deduct_account_code, ras_enabled, ras_rate_percent, ras_attestation_number, ras_attestation_expiry, "
    "updated_at FROM moroccan_company_profile WHERE id = 1";

Result<MoroccanCompanyProfile> read_company_profile_row(const db::Row& row) {
  MoroccanCompanyProfile p;
  std::string* texts_a[] = {&p.business_name, &p.legal_form, &p.ice,   &p.if_number, &p.rc,    &p.tp,   &p.cnss,
                            &p.address,       &p.city,       &p.country, &p.phone,   &p.email, &p.tax_regime};
  int column = 0;
  for (auto* text : texts_a) *text = TRY(row.get_text(column++));
  p.auto_entrepreneur_mode = TRY(row.get_int64(column++)) == 1;
  std::string* texts_b[] = {&p.legal_mentions,          &p.invoice_prefix,        &p.quote_prefix,
                            &p.delivery_note_prefix,    &p.credit_note_prefix,    &p.bca_prefix,
                            &p.br_prefix,               &p.faf_prefix,            &p.avf_prefix,
                            &p.sale_account_code,       &p.purchase_account_code, &p.receivable_account_code,
                            &p.payable_account_code,    &p.bank_account_code,     &p.vat_collect_account_code,
                            &p.vat_deduct_account_code};
  for (auto* text : texts_b) *text = TRY(row.get_text(column++));
  p.ras_enabled = TRY(row.get_int64(column++)) == 1;
  p.ras_rate_percent = TRY(row.get_double(column++));
  p.ras_attestation_number = TRY(row.get_text(column++));
  p.ras_attestation_expiry = TRY(row.get_text(column++));
  p.updated_at = TRY(row.get_optional_text(column++));
  return p;
}

}  // namespace

Result<MoroccanCompanyProfile> read_company_profile(db::Connection& conn) {
  auto row = TRY(db::query_optional_row(conn, kProfileQuery, {}, read_company_profile_row));
  if (!row) return MoroccanCompanyProfile{};
  return std::move(*row);
}

Result<MoroccanCompanyProfile> db_get_company_profile(db::Database& db) {
  auto guard = TRY(db.conn());
  return read_company_profile(*guard);
}

Result<void> db_save_company_profile(db::Database& db, const MoroccanCompanyProfile& p) {
  auto guard = TRY(db.conn());
  TRY(db::conn_execute(
      *guard,
      "INSERT INTO moroccan_company_profile (id, business_name, legal_form, ice, if_number, rc, tp, cnss, address, "
      "city, country, phone, email, tax_regime, auto_entrepreneur_mode, legal_mentions, invoice_prefix, quote_prefix, "
      "delivery_note_prefix, credit_note_prefix, bca_prefix, br_prefix, faf_prefix, avf_prefix, sale_account_code, "
      "purchase_account_code, receivable_account_code, payable_account_code, bank_account_code, "
      "vat_collect_account_code, vat_deduct_account_code, ras_enabled, ras_rate_percent, ras_attestation_number, "
      "ras_attestation_expiry, updated_at) VALUES (1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, "
      "?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, ?29, ?30, ?31, ?32, ?33, ?34, "
      "CURRENT_TIMESTAMP) ON CONFLICT(id) DO UPDATE SET business_name = excluded.business_name, "
      "legal_form = excluded.legal_form, ice = excluded.ice, if_number = excluded.if_number, rc = excluded.rc, "
      "tp = excluded.tp, cnss = excluded.cnss, address = excluded.address, city = excluded.city, "
      "country = excluded.country, phone = excluded.phone, email = excluded.email, tax_regime = excluded.tax_regime, "
      "auto_entrepreneur_mode = excluded.auto_entrepreneur_mode, legal_mentions = excluded.legal_mentions, "
      "invoice_prefix = excluded.invoice_prefix, quote_prefix = excluded.quote_prefix, "
      "delivery_note_prefix = excluded.delivery_note_prefix, credit_note_prefix = excluded.credit_note_prefix, "
      "bca_prefix = excluded.bca_prefix, br_prefix = excluded.br_prefix, faf_prefix = excluded.faf_prefix, "
      "avf_prefix = excluded.avf_prefix, sale_account_code = excluded.sale_account_code, "
      "purchase_account_code = excluded.purchase_account_code, "
      "receivable_account_code = excluded.receivable_account_code, "
      "payable_account_code = excluded.payable_account_code, bank_account_code = excluded.bank_account_code, "
      "vat_collect_account_code = excluded.vat_collect_account_code, "
      "vat_deduct_account_code = excluded.vat_deduct_account_code, ras_enabled = excluded.ras_enabled, "
      "ras_rate_percent = excluded.ras_rate_percent, ras_attestation_number = excluded.ras_attestation_number, "
      "ras_attestation_expiry = excluded.ras_attestation_expiry, updated_at = CURRENT_TIMESTAMP",
      {p.business_name, p.legal_form, p.ice, p.if_number, p.rc, p.tp, p.cnss, p.address, p.city, p.country, p.phone,
       p.email, p.tax_regime, p.auto_entrepreneur_mode, p.legal_mentions, p.invoice_prefix, p.quote_prefix,
       p.delivery_note_prefix, p.credit_note_prefix, p.bca_prefix, p.br_prefix, p.faf_prefix, p.avf_prefix,
       p.sale_account_code, p.purchase_account_code, p.receivable_account_code, p.payable_account_code,
       p.bank_account_code, p.vat_collect_account_code, p.vat_deduct_account_code, p.ras_enabled,
       p.ras_rate_percent, p.ras_attestation_number, p.ras_attestation_expiry}));
  return {};
}

bool is_digit_text(std::string_view text, std::size_t min, std::size_t max) {
  if (text.size() < min || text.size() > max) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

json::Value validate_company_identity(std::string_view ice, std::string_view if_number) {
  const bool ice_valid = is_digit_text(db::trim_unicode(ice), 15, 15);
  const bool if_valid = is_digit_text(db::trim_unicode(if_number), 1, 12);
  return json::Value::object({
      {"ice_hint", ice_valid ? json::Value() : json::Value("ICE must be exactly 15 digits.")},
      {"ice_valid", json::Value(ice_valid)},
      {"if_hint", if_valid ? json::Value() : json::Value("Identifiant Fiscal must be numeric (max 12 digits).")},
      {"if_valid", json::Value(if_valid)},
  });
}

}  // namespace pos::commercial
