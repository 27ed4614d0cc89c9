#include "commercial/partner_store.hpp"

#include "commercial/company_profile_store.hpp"
#include "db/statement.hpp"
#include "db/value_helpers.hpp"

namespace pos::commercial {
namespace {

constexpr std::string_view kPartnerColumns =
    "id, public_id, role, legal_name, trade_name, legal_form, ice, if_number, rc, tp, cnss, vat_regime, "
    "contact_name, contact_role, phone, email, website, billing_address, billing_city, billing_country, "
    "shipping_address, shipping_city, shipping_country, payment_terms_days, payment_method_default, "
    "credit_limit_cents, discount_percent, ras_applies, bank_name, bank_rib, iban, swift, accounting_code, tags, "
    "notes, is_active, created_at, updated_at";

Result<CommercialPartner> read_partner_row(const db::Row& row) {
  CommercialPartner p;
  int c = 0;
  p.id = TRY(row.get_optional_int64(c++));
  for (auto* text : {&p.public_id, &p.role, &p.legal_name, &p.trade_name, &p.legal_form, &p.ice, &p.if_number,
                     &p.rc, &p.tp, &p.cnss, &p.vat_regime, &p.contact_name, &p.contact_role, &p.phone, &p.email,
                     &p.website, &p.billing_address, &p.billing_city, &p.billing_country, &p.shipping_address,
                     &p.shipping_city, &p.shipping_country})
    *text = TRY(row.get_text(c++));
  p.payment_terms_days = TRY(row.get_int64(c++));
  p.payment_method_default = TRY(row.get_text(c++));
  p.credit_limit = static_cast<double>(TRY(row.get_int64(c++))) / 100.0;
  p.discount_percent = TRY(row.get_double(c++));
  p.ras_applies = TRY(row.get_int64(c++)) == 1;
  for (auto* text : {&p.bank_name, &p.bank_rib, &p.iban, &p.swift, &p.accounting_code, &p.tags, &p.notes})
    *text = TRY(row.get_text(c++));
  p.is_active = TRY(row.get_int64(c++)) == 1;
  p.created_at = TRY(row.get_optional_text(c++)).value_or("");
  p.updated_at = TRY(row.get_optional_text(c++)).value_or("");
  return p;
}

std::string trimmed(const std::string& text) { return std::string(db::trim_unicode(text)); }

}  // namespace

std::optional<std::string> partner_refusal(const CommercialPartner& p) {
  if (db::trim_unicode(p.legal_name).empty()) return "Legal name is required.";
  if (p.role != "customer" && p.role != "supplier" && p.role != "both")
    return "Partner role must be customer, supplier, or both.";
  const auto ice = db::trim_unicode(p.ice);
  if (!ice.empty() && !is_digit_text(ice, 15, 15)) return "ICE must be exactly 15 digits.";
  const auto if_number = db::trim_unicode(p.if_number);
  if (!if_number.empty() && !is_digit_text(if_number, 1, 12)) return "IF must be up to 12 digits.";
  if (!db::trim_unicode(p.email).empty() && p.email.find('@') == std::string::npos) return "Email is not valid.";
  if (p.payment_terms_days < 0 || p.payment_terms_days > 365) return "Payment terms must be between 0 and 365 days.";
  if (p.credit_limit < 0) return "Credit limit cannot be negative.";
  if (p.discount_percent < 0 || p.discount_percent > 100) return "Discount percent must be between 0 and 100.";
  return std::nullopt;
}

Result<CommercialPartner> db_save_commercial_partner(db::Database& db, CommercialPartner p, TimePoint now) {
  if (auto refusal = partner_refusal(p)) return fail(*refusal);
  auto guard = TRY(db.conn());
  std::string public_id = trimmed(p.public_id);
  if (public_id.empty()) public_id = new_setup_public_id("ptn_", now);
  const auto credit_limit_cents = db::amount_to_cents(p.credit_limit);
  TRY(db::conn_execute(
      *guard,
      "INSERT INTO commercial_partners (public_id, role, legal_name, trade_name, legal_form, ice, if_number, rc, tp, "
      "cnss, vat_regime, contact_name, contact_role, phone, email, website, billing_address, billing_city, "
      "billing_country, shipping_address, shipping_city, shipping_country, payment_terms_days, "
      "payment_method_default, credit_limit_cents, discount_percent, ras_applies, bank_name, bank_rib, iban, swift, "
      "accounting_code, tags, notes, is_active, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
      "?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, ?29, ?30, ?31, ?32, ?33, "
      "?34, ?35, CURRENT_TIMESTAMP) ON CONFLICT(public_id) DO UPDATE SET role = excluded.role, "
      "legal_name = excluded.legal_name, trade_name = excluded.trade_name, legal_form = excluded.legal_form, "
      "ice = excluded.ice, if_number = excluded.if_number, rc = excluded.rc, tp = excluded.tp, cnss = excluded.cnss, "
      "vat_regime = excluded.vat_regime, contact_name = excluded.contact_name, "
      "contact_role = excluded.contact_role, phone = excluded.phone, email = excluded.email, "
      "website = excluded.website, billing_address = excluded.billing_address, "
      "billing_city = excluded.billing_city, billing_country = excluded.billing_country, "
      "shipping_address = excluded.shipping_address, shipping_city = excluded.shipping_city, "
      "shipping_country = excluded.shipping_country, payment_terms_days = excluded.payment_terms_days, "
      "payment_method_default = excluded.payment_method_default, credit_limit_cents = excluded.credit_limit_cents, "
      "discount_percent = excluded.discount_percent, ras_applies = excluded.ras_applies, "
      "bank_name = excluded.bank_name, bank_rib = excluded.bank_rib, iban = excluded.iban, swift = excluded.swift, "
      "accounting_code = excluded.accounting_code, tags = excluded.tags, notes = excluded.notes, "
      "is_active = excluded.is_active, updated_at = CURRENT_TIMESTAMP",
      {public_id, p.role, trimmed(p.legal_name), trimmed(p.trade_name), p.legal_form, trimmed(p.ice),
       trimmed(p.if_number), trimmed(p.rc), trimmed(p.tp), trimmed(p.cnss), p.vat_regime, trimmed(p.contact_name),
       trimmed(p.contact_role), trimmed(p.phone), trimmed(p.email), trimmed(p.website), trimmed(p.billing_address),
       trimmed(p.billing_city), p.billing_country, trimmed(p.shipping_address), trimmed(p.shipping_city),
       p.shipping_country, p.payment_terms_days, p.payment_method_default, credit_limit_cents, p.discount_percent,
       p.ras_applies, trimmed(p.bank_name), trimmed(p.bank_rib), trimmed(p.iban), trimmed(p.swift),
       trimmed(p.accounting_code), p.tags, trimmed(p.notes), p.is_active}));
  p.public_id = std::move(public_id);
  return p;
}

Result<std::vector<CommercialPartner>> db_list_commercial_partners(db::Database& db) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard,
                        "SELECT " + std::string(kPartnerColumns) +
                            " FROM commercial_partners WHERE deleted_at IS NULL ORDER BY is_active DESC, legal_name ASC",
                        {}, read_partner_row);
}

Result<std::optional<CommercialPartner>> db_get_commercial_partner(db::Database& db, const std::string& public_id) {
  auto guard = TRY(db.conn());
  return db::query_optional_row(*guard,
                                "SELECT " + std::string(kPartnerColumns) +
                                    " FROM commercial_partners WHERE public_id = ?1 AND deleted_at IS NULL",
                                {public_id}, read_partner_row);
}

Result<void> db_delete_commercial_partner(db::Database& db, const std::string& public_id) {
  auto guard = TRY(db.conn());
  const auto changed = TRY(db::conn_execute(
      *guard, "UPDATE commercial_partners SET deleted_at = CURRENT_TIMESTAMP, is_active = 0 WHERE public_id = ?1",
      {public_id}));
  if (changed == 0) return fail("Partner not found.", ErrorKind::NotFound);
  return {};
}

Result<std::vector<PartnerBalance>> db_list_commercial_partner_stats(db::Database& db) {
  auto guard = TRY(db.conn());
  return db::query_rows(
      *guard,
      "SELECT party_id, COUNT(*), COALESCE(SUM(total_cents), 0), COALESCE(SUM(paid_cents), 0), "
      "COALESCE(SUM(balance_due_cents), 0), MAX(updated_at) FROM commercial_documents "
      "WHERE deleted_at IS NULL AND party_id <> '' GROUP BY party_id",
      {}, [](const db::Row& row) -> Result<PartnerBalance> {
        PartnerBalance b;
        b.partner_public_id = TRY(row.get_text(0));
        b.document_count = TRY(row.get_int64(1));
        b.total_billed = static_cast<double>(TRY(row.get_int64(2))) / 100.0;
        b.total_paid = static_cast<double>(TRY(row.get_int64(3))) / 100.0;
        b.outstanding_balance = static_cast<double>(TRY(row.get_int64(4))) / 100.0;
        auto last = row.get_optional_text(5);
        if (last) b.last_activity_at = *last;
        return b;
      });
}

}  // namespace pos::commercial
