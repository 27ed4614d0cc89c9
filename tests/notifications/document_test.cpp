#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "notifications/bot_document.hpp"
#include "notifications/bot_loop_fixture.hpp"

namespace pos::test {
namespace {

using notifications::BotLanguage;

class BotDocuments : public BotLoopTest {
 protected:
  void SetUp() override {
    BotLoopTest::SetUp();
    add_channel({});
    notifications::DocumentBuilders fake;
    fake.sale_receipt = [this](db::Database&, std::int64_t id, BotLanguage) -> Result<std::string> {
      calls_.push_back("receipt " + std::to_string(id));
      if (id == 404) return fail("Sale #404 not found");
      return std::string("%PDF receipt");
    };
    fake.sales_report = [this](db::Database&, std::int32_t days, char mode, BotLanguage) -> Result<std::string> {
      calls_.push_back("sales " + std::to_string(days) + " " + mode);
      return std::string("%PDF sales");
    };
    fake.inventory_report = [this](db::Database&, const std::string& filter, BotLanguage) -> Result<std::string> {
      calls_.push_back("inventory " + filter);
      return std::string("%PDF inventory");
    };
    fake.top_products = [this](db::Database&, std::int32_t days, BotLanguage) -> Result<std::string> {
      calls_.push_back("top " + std::to_string(days));
      return std::string("%PDF top");
    };
    fake.repairs_report = [this](db::Database&, const std::string& filter, BotLanguage) -> Result<std::string> {
      calls_.push_back("repairs " + filter);
      return std::string("%PDF repairs");
    };
    fake.phone_spec_sheet = [this](db::Database&, std::int64_t id, BotLanguage) -> Result<std::string> {
      calls_.push_back("sheet " + std::to_string(id));
      if (id == 13) throw std::runtime_error("boom");
      return std::string("%PDF sheet");
    };
    fake.phone_catalogue = [this](db::Database&, const std::string& filter, BotLanguage) -> Result<std::string> {
      calls_.push_back("catalogue " + filter);
      return std::string("%PDF catalogue");
    };
    fake.phone_contract = [this](db::Database&, std::int64_t id, BotLanguage) -> Result<std::string> {
      calls_.push_back("contract " + std::to_string(id));
      return std::string("%PDF contract");
    };
    fake.render_pages = [](const std::string&, std::uint32_t width) -> Result<std::vector<std::string>> {
      if (width != 1600) return fail("wrong width");
      return std::vector<std::string>{"png1", "png2", "png3"};
    };
    builders_ = fake;
  }

  std::vector<std::string> calls_;
};

TEST_F(BotDocuments, ReportDataPicksTheReportItsFlagAndItsFileName) {
  struct Case {
    const char* data;
    const char* call;       // empty: not available
    const char* file_name;
  };
  const Case cases[] = {
      {"report_pdf:top:abc", "top 30", "brantel-top-report.pdf"},
      {"report_pdf:top:7", "top 7", "brantel-top-report.pdf"},
      {"report_pdf:sales:14:", "sales 14 a", "brantel-sales-report.pdf"},
      {"report_pdf:sales:x:cash", "sales 7 c", "brantel-sales-report.pdf"},
      {"report_pdf:inventory:low", "inventory low", "brantel-inventory-report.pdf"},
      {"report_pdf:repairs:done", "repairs done", "brantel-repairs-report.pdf"},
      {"report_pdf:phones:all", "catalogue all", "brantel-phones-report.pdf"},
      {"report_pdf:sales:14", "", ""},
      {"report_pdf:top:7:1", "", ""},
      {"report_pdf:stock:low", "", ""},
  };
  for (const auto& c : cases) {
    calls_.clear();
    api_.clear_requests();
    tap(500, c.data);
    const auto answers = sent();
    ASSERT_EQ(answers.size(), 1u) << c.data;
    if (*c.call != '\0') {
      EXPECT_EQ(calls_, std::vector<std::string>{c.call}) << c.data;
      EXPECT_EQ(answers[0].method, "sendDocument") << c.data;
      EXPECT_EQ(answers[0].file_name, c.file_name) << c.data;
      EXPECT_EQ(answers[0].text, "Brantel POS report") << c.data;
    } else {
      EXPECT_TRUE(calls_.empty()) << c.data;
      EXPECT_EQ(answers[0].text, "⚠️ The PDF could not be created: This report is not available for this device.")
          << c.data;
    }
  }
  // A missing kind flag gives the same message, not the refusal text.
  exec("UPDATE notification_channels SET permissions = '{\"query_top\":false}', language = 'fr'");
  calls_.clear();
  api_.clear_requests();
  tap(500, "report_pdf:top:7");
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(sent_texts(),
            std::vector<std::string>{"⚠️ Impossible de créer le PDF : Ce rapport n’est pas accessible depuis cet appareil."});
}

TEST_F(BotDocuments, ReceiptsAndFailuresOfBuildersAndSends) {
  tap(500, "receipt_pdf:5");
  auto answers = sent();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].file_name, "brantel-receipt-5.pdf");
  EXPECT_EQ(answers[0].text, "Receipt #5");
  ASSERT_EQ(api_.requests("sendDocument").size(), 1u);

  api_.clear_requests();
  tap(500, "receipt_pdf:404");
  EXPECT_EQ(sent_texts(), std::vector<std::string>{"⚠️ The PDF could not be created: Sale #404 not found"});
  EXPECT_TRUE(api_.requests("sendMessage")[0].json->get("parse_mode") == nullptr);

  api_.clear_requests();
  tap(500, "phone_pdf:13");
  EXPECT_EQ(sent_texts(), std::vector<std::string>{"⚠️ The PDF could not be created: PDF generator failed unexpectedly"});

  api_.clear_requests();
  api_.script_error("sendDocument", 400, 400, "Bad Request: file too big");
  tap(500, "phone_contract_pdf:8");
  answers = sent();
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].file_name, "brantel-contract-8.pdf");
  EXPECT_EQ(answers[1].text, "⚠️ The PDF could not be created: sendDocument failed");

  // The build's own builders: one plain failure message.
  builders_.reset();
  api_.clear_requests();
  tap(500, "receipt_pdf:5");
  EXPECT_EQ(sent_texts(), std::vector<std::string>{
                              "⚠️ The PDF could not be created: PDF documents are not available in this build"});
}

TEST_F(BotDocuments, PicturesArriveOnePerPageAndStopAtTheFirstFailedSend) {
  exec("INSERT INTO phone_registrations (id, purchase_date, seller_name, seller_phone, seller_cin, brand, model, imei, "
       "connection_type, source_device_id) VALUES (8, '2024-05-01', 'Nadia', '0555', 'AB12', 'Acme', 'One', '111', "
       "'usb', 'dev')");
  tap(500, "phone_contract_image:8");
  auto answers = sent();
  ASSERT_EQ(answers.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(answers[i].method, "sendPhoto");
    EXPECT_EQ(answers[i].file_name, "brantel-contract-8-" + std::to_string(i + 1) + ".png");
  }
  EXPECT_EQ(answers[0].text, "📑 Purchase Contract: Acme One — Nadia");
  EXPECT_EQ(answers[1].text, "");

  api_.clear_requests();
  api_.script("sendPhoto", {200, R"({"ok":true,"result":true})"});
  api_.script_error("sendPhoto", 400, 400, "Bad Request: photo invalid");
  tap(500, "phone_image:8");
  answers = sent();
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0].file_name, "brantel-phone-8-1.png");
  EXPECT_EQ(answers[0].text, "📱 Spec Sheet: Acme One (IMEI: 111)");
  EXPECT_EQ(answers[2].method, "sendMessage");
  EXPECT_EQ(answers[2].text, "⚠️ The technical sheet image could not be created: sendPhoto failed");

  builders_->render_pages = [](const std::string&, std::uint32_t) -> Result<std::vector<std::string>> {
    return fail("Could not render the PDF page: bad page");
  };
  api_.clear_requests();
  tap(500, "phone_contract_image:8");
  EXPECT_EQ(sent_texts(),
            std::vector<std::string>{"⚠️ The contract image could not be created: Could not render the PDF page: bad page"});
}

}  // namespace
}  // namespace pos::test
