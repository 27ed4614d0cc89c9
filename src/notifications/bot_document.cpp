#include "notifications/bot_document.hpp"

#include <exception>

#include "base/log.hpp"
#include "commands/blocking_task.hpp"
#include "notifications/bot_update_numbers.hpp"
#include "notifications/bot_update_parsers.hpp"
#include "notifications/report_phone_card.hpp"

namespace pos::notifications {
namespace {

auto logger() { return log::target("app_lib::notifications::bot"); }

constexpr std::uint32_t kPageWidth = 1600;

const BotTexts kReportCaption = {"Brantel POS report", "Rapport Brantel", "تقرير برانتل"};
const BotTexts kReportNotAvailable = {"This report is not available for this device.",
                                      "Ce rapport n’est pas accessible depuis cet appareil.",
                                      "هذا التقرير غير متاح لهذا الجهاز."};

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

void send_plain(const BotContext& ctx, const BotEntry& bot, std::string_view chat_id, const std::string& text) {
  (void)ctx.client.send_text(bot.token, chat_id, text, std::nullopt, true);
}

Result<std::vector<std::string>> render_pdf_pages(const BotContext& ctx, std::string pdf) {
  auto render = ctx.documents.render_pages;
  return commands::run_blocking(
      [render = std::move(render), pdf = std::move(pdf)]() -> Result<std::vector<std::string>> {
        return render(pdf, kPageWidth);
      },
      "PDF image worker failed: ");
}

// One PDF, sent as a document with its name and caption.
void send_pdf(const BotContext& ctx, const BotEntry& bot, std::string_view chat_id, const BotDocument& document,
              BotLanguage language, const std::string& file_name, const std::string& caption,
              std::string_view warning) {
  auto pdf = render_bot_document(ctx, document, language);
  if (!pdf) return send_plain(ctx, bot, chat_id, pdf_failed_text(language, pdf.error().message));
  const auto sent = ctx.client.send_document(bot.token, chat_id, std::move(*pdf), file_name, caption);
  if (!sent) {
    logger()->warn("notifications: {} delivery failed: {}", warning, display_text(sent.error()));
    send_plain(ctx, bot, chat_id, pdf_failed_text(language, sent.error().message));
  }
}

// The pages of one PDF, one photo each, the caption on the first only. A
// failed photo stops the rest.
void send_pictures(const BotContext& ctx, const BotEntry& bot, std::string_view chat_id, const BotDocument& document,
                   BotLanguage language, const std::string& name_stem, const std::string& caption,
                   std::string_view warning, std::string (*failure_text)(BotLanguage, std::string_view)) {
  auto pdf = render_bot_document(ctx, document, language);
  if (!pdf) return send_plain(ctx, bot, chat_id, failure_text(language, pdf.error().message));
  const auto pages = render_pdf_pages(ctx, std::move(*pdf));
  if (!pages) return send_plain(ctx, bot, chat_id, failure_text(language, pages.error().message));
  for (std::size_t i = 0; i < pages->size(); ++i) {
    const auto sent = ctx.client.send_photo(bot.token, chat_id, (*pages)[i],
                                            name_stem + "-" + std::to_string(i + 1) + ".png", i == 0 ? caption : "");
    if (!sent) {
      logger()->warn("notifications: {} delivery failed: {}", warning, display_text(sent.error()));
      return send_plain(ctx, bot, chat_id, failure_text(language, sent.error().message));
    }
  }
}

std::string spec_caption(const BotContext& ctx, std::int64_t id, BotLanguage language) {
  const auto fields = phone_spec_caption_fields(ctx.db, id);
  return spec_sheet_caption(language, fields.brand, fields.model, fields.third);
}

std::string contract_caption(const BotContext& ctx, std::int64_t id, BotLanguage language) {
  const auto fields = phone_contract_caption_fields(ctx.db, id);
  return purchase_contract_caption(language, fields.brand, fields.model, fields.third);
}

}  // namespace

Result<std::string> run_bot_document(const DocumentBuilders& builders, db::Database& db, const BotDocument& document,
                                     BotLanguage language) {
  try {
    return std::visit(
        Overloaded{
            [&](const ReceiptDocument& d) { return builders.sale_receipt(db, d.sale_id, language); },
            [&](const SalesReportDocument& d) { return builders.sales_report(db, d.days, d.mode, language); },
            [&](const InventoryReportDocument& d) { return builders.inventory_report(db, d.filter, language); },
            [&](const TopProductsDocument& d) { return builders.top_products(db, d.days, language); },
            [&](const RepairsReportDocument& d) { return builders.repairs_report(db, d.filter, language); },
            [&](const SpecSheetDocument& d) { return builders.phone_spec_sheet(db, d.phone_id, language); },
            [&](const PhoneCatalogueDocument& d) { return builders.phone_catalogue(db, d.filter, language); },
            [&](const ContractDocument& d) { return builders.phone_contract(db, d.phone_id, language); },
        },
        document);
  } catch (...) {
    return fail("PDF generator failed unexpectedly");
  }
}

Result<std::string> render_bot_document(const BotContext& ctx, const BotDocument& document, BotLanguage language) {
  return commands::run_blocking(
      [builders = ctx.documents, db = &ctx.db, document, language]() {
        return run_bot_document(builders, *db, document, language);
      },
      "PDF worker failed: ");
}

std::optional<BotDocument> report_document_for(std::string_view after_prefix, const BotPermissions& permissions) {
  const auto pieces = split_fields(after_prefix);
  if (pieces.size() == 2) {
    const std::string argument(pieces[1]);
    if (pieces[0] == "top" && permissions.query_top)
      return TopProductsDocument{read_signed32(pieces[1]).value_or(30)};
    if (pieces[0] == "phones" && permissions.query_inventory) return PhoneCatalogueDocument{argument};
    if (pieces[0] == "repairs" && permissions.query_repairs) return RepairsReportDocument{argument};
    if (pieces[0] == "inventory" && permissions.query_inventory) return InventoryReportDocument{argument};
  }
  if (pieces.size() == 3 && pieces[0] == "sales" && permissions.query_sales)
    return SalesReportDocument{read_signed32(pieces[1]).value_or(7), pieces[2].empty() ? 'a' : pieces[2].front()};
  return std::nullopt;
}

void send_document_for(const BotContext& ctx, const BotEntry& bot, std::string_view chat_id, std::string_view data,
                       const BotPermissions& permissions, BotLanguage language) {
  if (data.starts_with("receipt_pdf:")) {
    const auto id = data_id_after(data, "receipt_pdf:");
    return send_pdf(ctx, bot, chat_id, ReceiptDocument{id}, language, "brantel-receipt-" + std::to_string(id) + ".pdf",
                    receipt_title(language, id), "receipt PDF");
  }
  if (data.starts_with("phone_pdf:")) {
    const auto id = data_id_after(data, "phone_pdf:");
    return send_pdf(ctx, bot, chat_id, SpecSheetDocument{id}, language, "brantel-phone-" + std::to_string(id) + ".pdf",
                    spec_caption(ctx, id, language), "phone dossier PDF");
  }
  if (data.starts_with("phone_contract_pdf:")) {
    const auto id = data_id_after(data, "phone_contract_pdf:");
    return send_pdf(ctx, bot, chat_id, ContractDocument{id}, language,
                    "brantel-contract-" + std::to_string(id) + ".pdf", contract_caption(ctx, id, language),
                    "phone contract PDF");
  }
  if (data.starts_with("phone_image:")) {
    const auto id = data_id_after(data, "phone_image:");
    return send_pictures(ctx, bot, chat_id, SpecSheetDocument{id}, language, "brantel-phone-" + std::to_string(id),
                         spec_caption(ctx, id, language), "phone technical image", spec_image_failed_text);
  }
  if (data.starts_with("phone_contract_image:")) {
    const auto id = data_id_after(data, "phone_contract_image:");
    return send_pictures(ctx, bot, chat_id, ContractDocument{id}, language, "brantel-contract-" + std::to_string(id),
                         contract_caption(ctx, id, language), "phone contract image", contract_image_failed_text);
  }
  if (data.starts_with("report_pdf:")) {
    const auto rest = data.substr(std::string_view("report_pdf:").size());
    const auto document = report_document_for(rest, permissions);
    if (!document)
      return send_plain(ctx, bot, chat_id, pdf_failed_text(language, text_in(kReportNotAvailable, language)));
    const std::string kind(split_fields(rest)[0]);
    return send_pdf(ctx, bot, chat_id, *document, language, "brantel-" + kind + "-report.pdf",
                    std::string(text_in(kReportCaption, language)), "report PDF");
  }
}

}  // namespace pos::notifications
