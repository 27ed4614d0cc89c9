// Commercial documents in the database: save, read, list, lock, trash, pay,
// convert and the activity log. Every write runs in one immediate
// transaction; operations that answer a document read it back after commit.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "commercial/commercial_ids.hpp"
#include "commercial/document_records.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"

namespace pos::commercial {

inline constexpr std::string_view kLockedText = "Document is locked. Issue a corrective document instead.";
inline constexpr std::string_view kNotFoundText = "Document not found.";

// Saves `document` for the signed-in `actor`, who becomes `created_by` of a
// new document and the actor of its "saved" entry.
Result<CommercialDocument> db_save_commercial_document(db::Database& db, CommercialDocument document,
                                                       const std::string& actor, TimePoint now);
// The save's steps on a connection already inside the caller's immediate
// transaction; answers the document's public id.
Result<std::string> save_document_in_transaction(db::Connection& conn, CommercialDocument document,
                                                 const std::string& actor, TimePoint now);

Result<std::optional<CommercialDocument>> db_get_commercial_document(db::Database& db, const std::string& public_id);
Result<std::optional<CommercialDocument>> read_document(db::Connection& conn, const std::string& public_id);
Result<std::vector<CommercialDocument>> db_list_commercial_documents(db::Database& db);

Result<CommercialDocument> db_lock_commercial_document(db::Database& db, const std::string& public_id,
                                                       const std::string& actor);
Result<void> db_delete_commercial_document(db::Database& db, const std::string& public_id, const std::string& actor);
Result<CommercialDocument> db_add_commercial_document_payment(db::Database& db, const std::string& public_id,
                                                              const CommercialDocumentPayment& payment);
Result<CommercialDocument> db_convert_commercial_document(db::Database& db, const std::string& public_id,
                                                          const std::string& target_kind, const std::string& actor,
                                                          TimePoint now);

Result<std::vector<CommercialDocumentEvent>> db_list_commercial_document_activity(db::Database& db,
                                                                                  const std::string& public_id);

// One activity row; the caller drops a failure (the log never undoes an operation).
Result<void> add_activity(db::Connection& conn, const std::string& public_id, std::string_view action,
                          const std::string& actor, const std::string& summary, const std::string& metadata_json);

// The document after a committed change; a missing one is "Query returned no rows".
Result<CommercialDocument> read_back(db::Database& db, const std::string& public_id);

}  // namespace pos::commercial
