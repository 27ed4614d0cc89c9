#include "notifications/bot_document_builders.hpp"

namespace pos::notifications {
namespace {

template <class... Args>
Result<std::string> not_available(Args&&...) {
  return fail(std::string(kPdfNotAvailable));
}

}  // namespace

DocumentBuilders default_document_builders() {
  DocumentBuilders builders;
  builders.sale_receipt = [](db::Database&, std::int64_t, BotLanguage) { return not_available(); };
  builders.sales_report = [](db::Database&, std::int32_t, char, BotLanguage) { return not_available(); };
  builders.inventory_report = [](db::Database&, const std::string&, BotLanguage) { return not_available(); };
  builders.top_products = [](db::Database&, std::int32_t, BotLanguage) { return not_available(); };
  builders.repairs_report = [](db::Database&, const std::string&, BotLanguage) { return not_available(); };
  builders.phone_spec_sheet = [](db::Database&, std::int64_t, BotLanguage) { return not_available(); };
  builders.phone_catalogue = [](db::Database&, const std::string&, BotLanguage) { return not_available(); };
  builders.phone_contract = [](db::Database&, std::int64_t, BotLanguage) { return not_available(); };
  builders.render_pages = [](const std::string&, std::uint32_t) -> Result<std::vector<std::string>> {
    return fail(std::string(kPdfNotAvailable));
  };
  return builders;
}

}  // namespace pos::notifications
