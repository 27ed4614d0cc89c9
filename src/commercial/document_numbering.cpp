#include "commercial/document_numbering.hpp"

#include <cstdio>

#include "db/statement.hpp"

namespace pos::commercial {

std::string prefix_for_kind(const MoroccanCompanyProfile& p, std::string_view kind) {
  if (kind == "quote") return p.quote_prefix;
  if (kind == "invoice") return p.invoice_prefix;
  if (kind == "delivery_note") return p.delivery_note_prefix;
  if (kind == "credit_note") return p.credit_note_prefix;
  if (kind == "purchase_bca") return p.bca_prefix;
  if (kind == "purchase_br") return p.br_prefix;
  if (kind == "purchase_faf") return p.faf_prefix;
  if (kind == "purchase_avf") return p.avf_prefix;
  return "DOC";
}

Result<std::string> next_document_number(db::Connection& conn, const MoroccanCompanyProfile& profile,
                                         std::string_view kind, TimePoint now) {
  const auto year = local_year(now);
  const auto key = std::string(kind) + ":" + year;
  TRY(db::conn_execute(conn,
                       "INSERT INTO commercial_document_sequences (sequence_key, next_number, updated_at) "
                       "VALUES (?1, 2, CURRENT_TIMESTAMP) ON CONFLICT(sequence_key) DO UPDATE SET "
                       "next_number = next_number + 1, updated_at = CURRENT_TIMESTAMP",
                       {key}));
  const auto next = TRY(db::query_row(conn, "SELECT next_number FROM commercial_document_sequences WHERE sequence_key = ?1",
                                      {key}, db::read_int64));
  char digits[32];
  std::snprintf(digits, sizeof digits, "%05lld", static_cast<long long>(next - 1));
  return prefix_for_kind(profile, kind) + "-" + year + "-" + digits;
}

}  // namespace pos::commercial
