// Documents the bot sends on a button press: a sale's receipt, a phone's
// technical sheet or purchase contract (as a PDF or as page pictures), and
// the report PDFs. The PDF is built on the pool for blocking work; every
// failure ends in one short plain message to the chat.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "notifications/bot_menu.hpp"
#include "notifications/poll_bot_set.hpp"

namespace pos::notifications {

struct ReceiptDocument {
  std::int64_t sale_id = 0;
};
struct SalesReportDocument {
  std::int32_t days = 7;
  char mode = 'a';
};
struct InventoryReportDocument {
  std::string filter;
};
struct TopProductsDocument {
  std::int32_t days = 30;
};
struct RepairsReportDocument {
  std::string filter;
};
struct SpecSheetDocument {
  std::int64_t phone_id = 0;
};
struct PhoneCatalogueDocument {
  std::string filter;
};
struct ContractDocument {
  std::int64_t phone_id = 0;
};
using BotDocument = std::variant<ReceiptDocument, SalesReportDocument, InventoryReportDocument, TopProductsDocument,
                                 RepairsReportDocument, SpecSheetDocument, PhoneCatalogueDocument, ContractDocument>;

// The blocking job: the builder of the kind. A builder that throws gives
// "PDF generator failed unexpectedly".
Result<std::string> run_bot_document(const DocumentBuilders& builders, db::Database& db, const BotDocument& document,
                                     BotLanguage language);
// The job on the pool for blocking work; a failed worker gives
// "PDF worker failed: " and its error.
Result<std::string> render_bot_document(const BotContext& ctx, const BotDocument& document, BotLanguage language);

// The report a "report_pdf:" data asks for, when the chat's flags allow it;
// none gives the not-available message.
std::optional<BotDocument> report_document_for(std::string_view after_prefix, const BotPermissions& permissions);

// Handles "receipt_pdf:", "phone_pdf:", "phone_contract_pdf:", "phone_image:",
// "phone_contract_image:" and "report_pdf:" (the caller checked download_pdfs
// and, for receipts, query_sale_items).
void send_document_for(const BotContext& ctx, const BotEntry& bot, std::string_view chat_id, std::string_view data,
                       const BotPermissions& permissions, BotLanguage language);

}  // namespace pos::notifications
