#include "commercial/setup_store.hpp"
#include "commercial/template_html.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"

namespace pos::commercial {
namespace {

Result<CommercialDocumentTemplate> read_template_row(const db::Row& row) {
  CommercialDocumentTemplate t;
  t.id = TRY(row.get_optional_int64(0));
  int c = 1;
  for (auto* text : {&t.public_id, &t.name, &t.applies_to, &t.accent_color, &t.logo_data_url, &t.header_html,
                     &t.footer_html})
    *text = TRY(row.get_text(c++));
  t.show_legal_block = TRY(row.get_int64(c++)) == 1;
  t.is_default = TRY(row.get_int64(c++)) == 1;
  t.created_at = TRY(row.get_optional_text(c++)).value_or("");
  t.updated_at = TRY(row.get_optional_text(c++)).value_or("");
  // Rows written before cleaning existed are cleaned on the way out too.
  t.header_html = sanitize_template_html(t.header_html);
  t.footer_html = sanitize_template_html(t.footer_html);
  return t;
}

}  // namespace

Result<std::vector<CommercialDocumentTemplate>> db_list_commercial_templates(db::Database& db) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard,
                        "SELECT id, public_id, name, applies_to, accent_color, logo_data_url, header_html, footer_html, "
                        "show_legal_block, is_default, created_at, updated_at FROM commercial_document_templates "
                        "ORDER BY is_default DESC, name ASC",
                        {}, read_template_row);
}

Result<CommercialDocumentTemplate> db_save_commercial_template(db::Database& db, CommercialDocumentTemplate t,
                                                               TimePoint now) {
  if (db::trim_unicode(t.name).empty()) return fail("Template name is required.");
  if (!t.logo_data_url.empty() && !is_image_data_url(t.logo_data_url))
    return fail("Template logo must be a PNG, JPEG, GIF or WebP data URL.");
  t.header_html = sanitize_template_html(t.header_html);
  t.footer_html = sanitize_template_html(t.footer_html);

  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::deferred(*guard));
  std::string public_id(db::trim_unicode(t.public_id));
  if (public_id.empty()) public_id = new_setup_public_id("tpl_", now);
  if (t.is_default)
    TRY(db::conn_execute(*guard, "UPDATE commercial_document_templates SET is_default = 0 WHERE applies_to = ?1",
                         {t.applies_to}));
  TRY(db::conn_execute(
      *guard,
      "INSERT INTO commercial_document_templates (public_id, name, applies_to, accent_color, logo_data_url, "
      "header_html, footer_html, show_legal_block, is_default, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
      "?9, CURRENT_TIMESTAMP) ON CONFLICT(public_id) DO UPDATE SET name = excluded.name, "
      "applies_to = excluded.applies_to, accent_color = excluded.accent_color, logo_data_url = excluded.logo_data_url, "
      "header_html = excluded.header_html, footer_html = excluded.footer_html, "
      "show_legal_block = excluded.show_legal_block, is_default = excluded.is_default, updated_at = CURRENT_TIMESTAMP",
      {public_id, t.name, t.applies_to, t.accent_color, t.logo_data_url, t.header_html, t.footer_html,
       t.show_legal_block, t.is_default}));
  TRY(tx.commit());
  t.public_id = std::move(public_id);
  return t;
}

Result<void> db_delete_commercial_template(db::Database& db, const std::string& public_id) {
  auto guard = TRY(db.conn());
  const auto changed =
      TRY(db::conn_execute(*guard, "DELETE FROM commercial_document_templates WHERE public_id = ?1", {public_id}));
  if (changed == 0) return fail("Template not found.", ErrorKind::NotFound);
  return {};
}

}  // namespace pos::commercial
