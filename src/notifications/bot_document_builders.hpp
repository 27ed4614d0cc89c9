// The document builders the bot sends from (receipts, phone sheets and
// contracts, report PDFs) and the renderer that turns a PDF into page
// pictures. They are plain blocking functions; the bot runs them on the pool
// for blocking work. The set is passed in, so a build without a PDF engine
// answers with one failure text and tests can put their own in.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "notifications/bot_labels.hpp"

namespace pos::notifications {

inline constexpr std::string_view kPdfNotAvailable = "PDF documents are not available in this build";

struct DocumentBuilders {
  std::function<Result<std::string>(db::Database&, std::int64_t sale_id, BotLanguage)> sale_receipt;
  std::function<Result<std::string>(db::Database&, std::int32_t days, char mode, BotLanguage)> sales_report;
  std::function<Result<std::string>(db::Database&, const std::string& filter, BotLanguage)> inventory_report;
  std::function<Result<std::string>(db::Database&, std::int32_t days, BotLanguage)> top_products;
  std::function<Result<std::string>(db::Database&, const std::string& filter, BotLanguage)> repairs_report;
  std::function<Result<std::string>(db::Database&, std::int64_t phone_id, BotLanguage)> phone_spec_sheet;
  std::function<Result<std::string>(db::Database&, const std::string& filter, BotLanguage)> phone_catalogue;
  std::function<Result<std::string>(db::Database&, std::int64_t phone_id, BotLanguage)> phone_contract;
  // One PNG per page, in page order.
  std::function<Result<std::vector<std::string>>(const std::string& pdf, std::uint32_t width)> render_pages;
};

// The builders of this build: each fails with kPdfNotAvailable.
DocumentBuilders default_document_builders();

}  // namespace pos::notifications
