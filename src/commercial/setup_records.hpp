// The records of the commercial set-up: partners and their balances, print
// templates, recurring schedules, reminder rules and sent reminders, and the
// one company profile.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/field_defaults.hpp"
#include "json/json.hpp"

namespace pos::commercial {

struct CommercialPartner {
  std::optional<std::int64_t> id;
  std::string public_id;
  std::string role;
  std::string legal_name;
  std::string trade_name;
  std::string legal_form = "SARL";
  std::string ice;
  std::string if_number;
  std::string rc;
  std::string tp;
  std::string cnss;
  std::string vat_regime = "real";
  std::string contact_name;
  std::string contact_role;
  std::string phone;
  std::string email;
  std::string website;
  std::string billing_address;
  std::string billing_city;
  std::string billing_country = json::default_country();
  std::string shipping_address;
  std::string shipping_city;
  std::string shipping_country = json::default_country();
  std::int64_t payment_terms_days = 30;
  std::string payment_method_default = "bank_transfer";
  double credit_limit = 0;
  double discount_percent = 0;
  bool ras_applies = false;
  std::string bank_name;
  std::string bank_rib;
  std::string iban;
  std::string swift;
  std::string accounting_code;
  std::string tags = json::default_empty_json_list();
  std::string notes;
  bool is_active = true;
  std::string created_at;
  std::string updated_at;
};
POS_RECORD(CommercialPartner, "CommercialPartner",
           field("id", &CommercialPartner::id, optional),
           field("public_id", &CommercialPartner::public_id, required),
           field("role", &CommercialPartner::role, required),
           field("legal_name", &CommercialPartner::legal_name, required),
           field("trade_name", &CommercialPartner::trade_name, default_value),
           field("legal_form", &CommercialPartner::legal_form, defaulted("SARL")),
           field("ice", &CommercialPartner::ice, default_value),
           field("if_number", &CommercialPartner::if_number, default_value),
           field("rc", &CommercialPartner::rc, default_value),
           field("tp", &CommercialPartner::tp, default_value),
           field("cnss", &CommercialPartner::cnss, default_value),
           field("vat_regime", &CommercialPartner::vat_regime, defaulted("real")),
           field("contact_name", &CommercialPartner::contact_name, default_value),
           field("contact_role", &CommercialPartner::contact_role, default_value),
           field("phone", &CommercialPartner::phone, default_value),
           field("email", &CommercialPartner::email, default_value),
           field("website", &CommercialPartner::website, default_value),
           field("billing_address", &CommercialPartner::billing_address, default_value),
           field("billing_city", &CommercialPartner::billing_city, default_value),
           field("billing_country", &CommercialPartner::billing_country, defaulted_by(json::default_country)),
           field("shipping_address", &CommercialPartner::shipping_address, default_value),
           field("shipping_city", &CommercialPartner::shipping_city, default_value),
           field("shipping_country", &CommercialPartner::shipping_country, defaulted_by(json::default_country)),
           field("payment_terms_days", &CommercialPartner::payment_terms_days, defaulted(std::int64_t{30})),
           field("payment_method_default", &CommercialPartner::payment_method_default, defaulted("bank_transfer")),
           field("credit_limit", &CommercialPartner::credit_limit, defaulted(0.0)),
           field("discount_percent", &CommercialPartner::discount_percent, defaulted(0.0)),
           field("ras_applies", &CommercialPartner::ras_applies, defaulted(false)),
           field("bank_name", &CommercialPartner::bank_name, default_value),
           field("bank_rib", &CommercialPartner::bank_rib, default_value),
           field("iban", &CommercialPartner::iban, default_value),
           field("swift", &CommercialPartner::swift, default_value),
           field("accounting_code", &CommercialPartner::accounting_code, default_value),
           field("tags", &CommercialPartner::tags, defaulted_by(json::default_empty_json_list)),
           field("notes", &CommercialPartner::notes, default_value),
           field("is_active", &CommercialPartner::is_active, defaulted(true)),
           field("created_at", &CommercialPartner::created_at, default_value),
           field("updated_at", &CommercialPartner::updated_at, default_value));

// The documents of one party summed up.
struct PartnerBalance {
  std::string partner_public_id;
  std::int64_t document_count = 0;
  double total_billed = 0;
  double total_paid = 0;
  double outstanding_balance = 0;
  std::optional<std::string> last_activity_at;
};
POS_RECORD(PartnerBalance, "PartnerBalance",
           field("partner_public_id", &PartnerBalance::partner_public_id, required),
           field("document_count", &PartnerBalance::document_count, required),
           field("total_billed", &PartnerBalance::total_billed, required),
           field("total_paid", &PartnerBalance::total_paid, required),
           field("outstanding_balance", &PartnerBalance::outstanding_balance, required),
           field("last_activity_at", &PartnerBalance::last_activity_at, optional));

struct CommercialDocumentTemplate {
  std::optional<std::int64_t> id;
  std::string public_id;
  std::string name;
  std::string applies_to;
  std::string accent_color;
  std::string logo_data_url;
  std::string header_html;
  std::string footer_html;
  bool show_legal_block = true;
  bool is_default = false;
  std::string created_at;
  std::string updated_at;
};
POS_RECORD(CommercialDocumentTemplate, "CommercialDocumentTemplate",
           field("id", &CommercialDocumentTemplate::id, optional),
           field("public_id", &CommercialDocumentTemplate::public_id, required),
           field("name", &CommercialDocumentTemplate::name, required),
           field("applies_to", &CommercialDocumentTemplate::applies_to, required),
           field("accent_color", &CommercialDocumentTemplate::accent_color, required),
           field("logo_data_url", &CommercialDocumentTemplate::logo_data_url, required),
           field("header_html", &CommercialDocumentTemplate::header_html, required),
           field("footer_html", &CommercialDocumentTemplate::footer_html, required),
           field("show_legal_block", &CommercialDocumentTemplate::show_legal_block, required),
           field("is_default", &CommercialDocumentTemplate::is_default, required),
           field("created_at", &CommercialDocumentTemplate::created_at, default_value),
           field("updated_at", &CommercialDocumentTemplate::updated_at, default_value));

struct CommercialRecurringDocument {
  std::optional<std::int64_t> id;
  std::string public_id;
  std::string template_kind;
  std::string party_role;
  std::string party_id;
  std::string party_name;
  std::string title;
  std::string cadence;
  std::int64_t interval_count = 1;
  std::string next_run_date;
  std::optional<std::string> end_date;
  std::optional<std::string> last_run_at;
  std::optional<std::string> last_document_public_id;
  std::string status;
  std::string payload_json;
  std::string created_by;
  std::string created_at;
  std::string updated_at;
};
POS_RECORD(CommercialRecurringDocument, "CommercialRecurringDocument",
           field("id", &CommercialRecurringDocument::id, optional),
           field("public_id", &CommercialRecurringDocument::public_id, required),
           field("template_kind", &CommercialRecurringDocument::template_kind, required),
           field("party_role", &CommercialRecurringDocument::party_role, required),
           field("party_id", &CommercialRecurringDocument::party_id, default_value),
           field("party_name", &CommercialRecurringDocument::party_name, default_value),
           field("title", &CommercialRecurringDocument::title, default_value),
           field("cadence", &CommercialRecurringDocument::cadence, required),
           field("interval_count", &CommercialRecurringDocument::interval_count, required),
           field("next_run_date", &CommercialRecurringDocument::next_run_date, required),
           field("end_date", &CommercialRecurringDocument::end_date, optional),
           field("last_run_at", &CommercialRecurringDocument::last_run_at, optional),
           field("last_document_public_id", &CommercialRecurringDocument::last_document_public_id, optional),
           field("status", &CommercialRecurringDocument::status, required),
           field("payload_json", &CommercialRecurringDocument::payload_json, required),
           field("created_by", &CommercialRecurringDocument::created_by, default_value),
           field("created_at", &CommercialRecurringDocument::created_at, default_value),
           field("updated_at", &CommercialRecurringDocument::updated_at, default_value));

struct CommercialReminderRule {
  std::optional<std::int64_t> id;
  std::string public_id;
  std::string name;
  std::string trigger;
  std::int64_t offset_days = 0;
  std::string channel;
  std::string tone;
  std::string subject;
  std::string body;
  bool active = true;
  std::string created_at;
  std::string updated_at;
};
POS_RECORD(CommercialReminderRule, "CommercialReminderRule",
           field("id", &CommercialReminderRule::id, optional),
           field("public_id", &CommercialReminderRule::public_id, required),
           field("name", &CommercialReminderRule::name, required),
           field("trigger", &CommercialReminderRule::trigger, required),
           field("offset_days", &CommercialReminderRule::offset_days, required),
           field("channel", &CommercialReminderRule::channel, required),
           field("tone", &CommercialReminderRule::tone, required),
           field("subject", &CommercialReminderRule::subject, required),
           field("body", &CommercialReminderRule::body, required),
           field("active", &CommercialReminderRule::active, required),
           field("created_at", &CommercialReminderRule::created_at, default_value),
           field("updated_at", &CommercialReminderRule::updated_at, default_value));

// A reminder that the page has sent; only ever read.
struct CommercialReminderLogEntry {
  std::optional<std::int64_t> id;
  std::string document_public_id;
  std::optional<std::string> rule_public_id;
  std::string channel;
  std::string tone;
  std::string subject;
  std::string body;
  std::string sent_at;
};
POS_RECORD(CommercialReminderLogEntry, "CommercialReminderLogEntry",
           field("id", &CommercialReminderLogEntry::id, optional),
           field("document_public_id", &CommercialReminderLogEntry::document_public_id, required),
           field("rule_public_id", &CommercialReminderLogEntry::rule_public_id, optional),
           field("channel", &CommercialReminderLogEntry::channel, required),
           field("tone", &CommercialReminderLogEntry::tone, required),
           field("subject", &CommercialReminderLogEntry::subject, required),
           field("body", &CommercialReminderLogEntry::body, required),
           field("sent_at", &CommercialReminderLogEntry::sent_at, required));

// The shop's own legal identity; its JSON text is also every document's
// company snapshot. The defaults are the built-in profile used while the
// table has no row.
struct MoroccanCompanyProfile {
  std::string business_name;
  std::string legal_form = "SARL";
  std::string ice;
  std::string if_number;
  std::string rc;
  std::string tp;
  std::string cnss;
  std::string address;
  std::string city;
  std::string country = "Morocco";
  std::string phone;
  std::string email;
  std::string tax_regime = "real";
  bool auto_entrepreneur_mode = false;
  std::string legal_mentions;
  std::string invoice_prefix = "FAC";
  std::string quote_prefix = "DEV";
  std::string delivery_note_prefix = "BL";
  std::string credit_note_prefix = "AV";
  std::string bca_prefix = "BCA";
  std::string br_prefix = "BR";
  std::string faf_prefix = "FAF";
  std::string avf_prefix = "AVF";
  std::string sale_account_code = "7111";
  std::string purchase_account_code = "6111";
  std::string receivable_account_code = "3421";
  std::string payable_account_code = "4411";
  std::string bank_account_code = "5141";
  std::string vat_collect_account_code = "4455";
  std::string vat_deduct_account_code = "3455";
  bool ras_enabled = false;
  double ras_rate_percent = 10.0;
  std::string ras_attestation_number;
  std::string ras_attestation_expiry;
  std::optional<std::string> updated_at;
};
POS_RECORD(MoroccanCompanyProfile, "MoroccanCompanyProfile",
           field("business_name", &MoroccanCompanyProfile::business_name, required),
           field("legal_form", &MoroccanCompanyProfile::legal_form, required),
           field("ice", &MoroccanCompanyProfile::ice, required),
           field("if_number", &MoroccanCompanyProfile::if_number, required),
           field("rc", &MoroccanCompanyProfile::rc, required),
           field("tp", &MoroccanCompanyProfile::tp, required),
           field("cnss", &MoroccanCompanyProfile::cnss, required),
           field("address", &MoroccanCompanyProfile::address, required),
           field("city", &MoroccanCompanyProfile::city, required),
           field("country", &MoroccanCompanyProfile::country, required),
           field("phone", &MoroccanCompanyProfile::phone, required),
           field("email", &MoroccanCompanyProfile::email, required),
           field("tax_regime", &MoroccanCompanyProfile::tax_regime, required),
           field("auto_entrepreneur_mode", &MoroccanCompanyProfile::auto_entrepreneur_mode, required),
           field("legal_mentions", &MoroccanCompanyProfile::legal_mentions, required),
           field("invoice_prefix", &MoroccanCompanyProfile::invoice_prefix, required),
           field("quote_prefix", &MoroccanCompanyProfile::quote_prefix, required),
           field("delivery_note_prefix", &MoroccanCompanyProfile::delivery_note_prefix, required),
           field("credit_note_prefix", &MoroccanCompanyProfile::credit_note_prefix, required),
           field("bca_prefix", &MoroccanCompanyProfile::bca_prefix, required),
           field("br_prefix", &MoroccanCompanyProfile::br_prefix, required),
           field("faf_prefix", &MoroccanCompanyProfile::faf_prefix, required),
           field("avf_prefix", &MoroccanCompanyProfile::avf_prefix, required),
           field("sale_account_code", &MoroccanCompanyProfile::sale_account_code, required),
           field("purchase_account_code", &MoroccanCompanyProfile::purchase_account_code, required),
           field("receivable_account_code", &MoroccanCompanyProfile::receivable_account_code, required),
           field("payable_account_code", &MoroccanCompanyProfile::payable_account_code, required),
           field("bank_account_code", &MoroccanCompanyProfile::bank_account_code, required),
           field("vat_collect_account_code", &MoroccanCompanyProfile::vat_collect_account_code, required),
           field("vat_deduct_account_code", &MoroccanCompanyProfile::vat_deduct_account_code, required),
           field("ras_enabled", &MoroccanCompanyProfile::ras_enabled, required),
           field("ras_rate_percent", &MoroccanCompanyProfile::ras_rate_percent, required),
           field("ras_attestation_number", &MoroccanCompanyProfile::ras_attestation_number, required),
           field("ras_attestation_expiry", &MoroccanCompanyProfile::ras_attestation_expiry, required),
           field("updated_at", &MoroccanCompanyProfile::updated_at, optional));

}  // namespace pos::commercial
