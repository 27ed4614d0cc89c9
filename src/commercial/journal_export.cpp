#include "commercial/journal_export.hpp"

#include <cstdio>

#include "base/saturating.hpp"
#include "commercial/company_profile_store.hpp"
#include "commercial/export_field.hpp"
#include "db/statement.hpp"

namespace pos::commercial {
namespace {

struct Journal {
  std::string_view code;
  std::string_view label;
  std::string_view net_label;
  const std::string* party_account;
  const std::string* net_account;
  const std::string* vat_account;
  bool purchases;
};

void append_line(std::string& out, const Journal& journal, const std::string& entry, const std::string& date,
                 const std::string& account, std::string_view account_label, const std::string& reference,
                 const std::string& label, bool debit_side, std::int64_t cents) {
  const auto amount = export_amount(cents);
  out += journal.code;
  out += '|';
  out += journal.label;
  out += '|';
  out += entry;
  out += '|';
  out += date;
  out += '|';
  out += account;
  out += '|';
  out += account_label;
  out += '|';
  out += reference;
  out += '|';
  out += date;
  out += '|';
  out += label;
  out += '|';
  out += debit_side ? amount : "0,00";
  out += '|';
  out += debit_side ? "0,00" : amount;
  out += "|||";
  out += date;
  out += '|';
  out += amount;
  out += "|MAD\n";
}

}  // namespace

Result<std::string> db_export_commercial_fec(db::Database& db, std::int32_t year) {
  const auto profile = TRY(db_get_company_profile(db));
  const Journal sales{"VTE", "Ventes", "Vente", &profile.receivable_account_code, &profile.sale_account_code,
                      &profile.vat_collect_account_code, false};
  const Journal purchases{"ACH", "Achats", "Achat", &profile.payable_account_code, &profile.purchase_account_code,
                          &profile.vat_deduct_account_code, true};

  char year_text[16];
  std::snprintf(year_text, sizeof year_text, "%04d", static_cast<int>(year));

  std::string out(kJournalHeader);
  std::int64_t entry_number = 0;
  const db::Param params[] = {std::string_view(year_text)};
  auto guard = TRY(db.conn());
  // Only issued accounting documents: quotes, delivery notes, orders, goods
  // receipts and drafts are no entries in a journal.
  TRY(db::for_each_row(
      *guard,
      "SELECT kind, document_number, issued_at, party_name, party_role, subtotal_cents, vat_0_cents, vat_7_cents, "
      "vat_10_cents, vat_14_cents, vat_20_cents, total_cents FROM commercial_documents WHERE deleted_at IS NULL "
      "AND substr(issued_at, 1, 4) = ?1 AND kind IN ('invoice', 'credit_note', 'purchase_faf', 'purchase_avf') "
      "AND (locked_at IS NOT NULL OR status <> 'draft') ORDER BY issued_at ASC, id ASC",
      params, [&](const db::Row& row) -> Result<void> {
        const auto kind = TRY(row.get_text(0));
        const auto number = clean_export_field(TRY(row.get_text(1)));
        auto date = TRY(row.get_text(2));
        std::erase(date, '-');
        const auto raw_party = TRY(row.get_text(3));
        const auto party = clean_export_field(raw_party);
        const auto role = TRY(row.get_text(4));
        const auto subtotal = TRY(row.get_int64(5));
        std::int64_t vat = 0;
        for (int c = 6; c <= 10; ++c) vat = saturating_add(vat, TRY(row.get_int64(c)));
        const auto total = TRY(row.get_int64(11));

        const auto& journal = kind.starts_with("purchase_") || role == "supplier" ? purchases : sales;
        // Credit notes undo an invoice: their entries stand on the other sides.
        const bool reversed = kind == "credit_note" || kind == "purchase_avf";
        const bool party_debit = journal.purchases == reversed;

        char entry[32];
        std::snprintf(entry, sizeof entry, "%08lld", static_cast<long long>(++entry_number));
        append_line(out, journal, entry, date, *journal.party_account, party, number,
                    clean_export_field(kind + " " + raw_party), party_debit, total);
        append_line(out, journal, entry, date, *journal.net_account, journal.net_label, number,
                    clean_export_field("HT " + number), !party_debit, subtotal);
        if (vat != 0)
          append_line(out, journal, entry, date, *journal.vat_account, "TVA", number,
                      clean_export_field("TVA " + number), !party_debit, vat);
        return {};
      }));
  return out;
}

}  // namespace pos::commercial
