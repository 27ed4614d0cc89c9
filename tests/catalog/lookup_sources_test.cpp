// The online lookup against stand-ins of every product database on loopback:
// the order of sources and forms, the sister databases, and the photo.
#include <algorithm>

#include <gtest/gtest.h>

#include "catalog/product_data_sources.hpp"
#include "lookup_fake_http.hpp"

namespace pos::test {
namespace {

using namespace pos::catalog;
using Reply = FakeHttpServer::Reply;

class OnlineLookup : public ::testing::Test {
 protected:
  OnlineLookup() {
    auto& s = options_.sources;
    s.open_library = server_.url("/ol");
    s.open_food_facts = server_.url("/off");
    s.open_products_facts = server_.url("/opf");
    s.open_beauty_facts = server_.url("/obf");
    s.open_pet_food_facts = server_.url("/opff");
    s.wikidata = server_.url("/wd");
    s.musicbrainz = server_.url("/mb");
    s.cover_art_archive = server_.url("/caa");
    // The photo stand-in is on loopback too.
    options_.photo_address_policy = public_or_loopback_addresses();
  }

  static Reply facts(const std::string& product) { return Reply{.body = R"({"status":1,"product":)" + product + "}"}; }

  // The prefixes of the services asked, in order.
  std::vector<std::string> services_asked() const {
    std::vector<std::string> asked;
    for (const auto& request : server_.requests())
      asked.push_back(request.path.substr(0, request.path.find('/', 1)));
    return asked;
  }

  FakeHttpServer server_;
  OnlineLookupOptions options_;
};

TEST_F(OnlineLookup, FirstSourceWithAHitAnswersWithItsPhoto) {
  server_.route("/off/api/v2/product/4006381333931.json",
                facts(R"({"product_name":"Stift","brands":"Faber, Castell","categories":"en:pens",)"
                      R"("quantity":"12","generic_name_en":"Pencil","image_front_small_url":")" +
                      server_.url("/img/p.png") + R"("})"));
  server_.route("/img/p.png", {.body = "\x89PNG\r\n\x1a\n", .content_type = "image/jpeg"});

  const auto result = lookup_barcode_online("4006381333931", "en-GB", options_);
  EXPECT_EQ(json::to_text(result),
            R"({"found":true,"barcode":"4006381333931","name":"Stift","brand":"Faber","category":"Pens",)"
            R"("quantity":"12","description":"Pencil","image_data_url":"data:image/png;base64,iVBORw0KGgo=",)"
            R"("source":"Open Food Facts","attribution":"Open Food Facts"})");
  EXPECT_EQ(server_.requests().front().target,
            "/off/api/v2/product/4006381333931.json?fields=product_name,product_name_en,product_name_fr,"
            "product_name_ar,generic_name,generic_name_en,generic_name_fr,brands,categories,quantity,"
            "image_front_small_url,image_front_url,image_small_url,image_url");
  EXPECT_EQ(services_asked(), (std::vector<std::string>{"/off", "/img"}));

  // Under the real address rule the loopback photo is refused: still found.
  auto public_only = options_;
  public_only.photo_address_policy = public_addresses_only();
  const auto without_photo = lookup_barcode_online("4006381333931", "en", public_only);
  EXPECT_TRUE(without_photo.found);
  EXPECT_EQ(without_photo.image_data_url, std::nullopt);
  EXPECT_EQ(server_.count("/img"), 1u);
}

TEST_F(OnlineLookup, BooksAskOpenLibraryFirstAndUnknownCodesAskEverySource) {
  server_.route("/ol/api/books", {.body = R"({"ISBN:9780306406157":{"title":"Signals","number_of_pages":320,)"
                                          R"("cover":{"medium":"ftp://covers/m.jpg"}}})"});
  const auto book = lookup_barcode_online("9780306406157", "", options_);
  EXPECT_TRUE(book.found);
  EXPECT_EQ(book.source, "Open Library");
  EXPECT_EQ(book.quantity, "320 pages");
  EXPECT_EQ(book.image_data_url, std::nullopt);  // not an http(s) address
  EXPECT_EQ(server_.requests().at(0).target, "/ol/api/books?bibkeys=ISBN:9780306406157&format=json&jscmd=data");
  EXPECT_EQ(server_.requests().size(), 1u);

  // 977 is a serial, not a book: Open Library is never asked.
  const auto serial = lookup_barcode_online("9771234567898", "en", options_);
  EXPECT_EQ(json::to_text(serial),
            R"({"found":false,"barcode":"9771234567898","name":null,"brand":null,"category":null,)"
            R"("quantity":null,"description":null,"image_data_url":null,"source":null,"attribution":null})");
  auto asked = services_asked();
  asked.erase(asked.begin());
  std::sort(asked.begin() + 1, asked.begin() + 4);  // the sisters come in any order
  EXPECT_EQ(asked, (std::vector<std::string>{"/off", "/obf", "/opf", "/opff", "/wd", "/mb"}));
}

TEST_F(OnlineLookup, SisterDatabasesAreWeighedByWhatTheyTell) {
  // Open Food Facts knows nothing; Beauty tells more than Products.
  server_.route("/off/api/v2/product/4006381333931.json", {.body = R"({"status":0})"});
  server_.route("/opf/api/v2/product/4006381333931.json", facts(R"({"product_name":"Plain"})"));
  server_.route("/obf/api/v2/product/4006381333931.json",
                facts(R"({"product_name":"Rich","brands":"B","image_url":"https://photo.invalid/x.jpg"})"));
  server_.route("/opff/api/v2/product/4006381333931.json", facts(R"({"product_name":"Pet","quantity":"1 kg"})"));
  const auto rich = lookup_barcode_online("4006381333931", "en", options_);
  EXPECT_EQ(rich.name, "Rich");
  EXPECT_EQ(rich.source, "Open Beauty Facts");

  // Equal scores keep the order Products, Beauty, Pet Food.
  server_.route("/opf/api/v2/product/12345670.json", facts(R"({"product_name":"Products"})"));
  server_.route("/obf/api/v2/product/12345670.json", facts(R"({"product_name":"Beauty"})"));
  EXPECT_EQ(lookup_barcode_online("12345670", "en", options_).source, "Open Products Facts");
}

TEST_F(OnlineLookup, LaterSourcesAndDerivedFormsAnswerForTheCodeAsked) {
  // Wikidata shows only an item id: MusicBrainz answers, with its cover.
  server_.route("/wd/sparql", {.body = R"({"results":{"bindings":[{"itemLabel":{"value":"Q42"}}]}})"});
  server_.route("/mb/ws/2/release/", {.body = R"({"releases":[{"id":"r-1","barcode":"5012345678900",)"
                                              R"("title":"Album","media":[{"format":"CD"}]}]})"});
  server_.route("/caa/release/r-1/front-250", {.body = "GIF89a", .content_type = std::nullopt});
  const auto album = lookup_barcode_online("5012345678900", "fr", options_);
  EXPECT_EQ(album.source, "MusicBrainz");
  EXPECT_EQ(album.quantity, "CD");
  EXPECT_EQ(album.image_data_url, "data:image/gif;base64,R0lGODlh");
  const auto requests = server_.requests();
  const auto wikidata = std::find_if(requests.begin(), requests.end(), [](auto& r) { return r.path == "/wd/sparql"; });
  ASSERT_NE(wikidata, requests.end());
  EXPECT_TRUE(wikidata->target.starts_with(
      "/wd/sparql?format=json&query=SELECT%20%3FitemLabel%20%3Fimage%20%3FbrandLabel%20WHERE%20%7B%20%3Fitem%20"
      "wdt%3AP3962%20%225012345678900%22"))
      << wikidata->target;
  EXPECT_EQ(wikidata->headers.at("accept"), "application/sparql-results+json");
  EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](auto& r) {
    return r.target == "/mb/ws/2/release/?query=barcode:5012345678900&fmt=json&limit=5";
  }));

  // A UPC-A code known only under its EAN-13 form: every source is asked
  // under the code first, and the answer carries the code that was asked.
  server_.route("/mb/ws/2/release/", {.status = 503});
  server_.route("/off/api/v2/product/0123456789012.json", facts(R"({"product_name":"Found late"})"));
  const auto before = server_.requests().size();
  const auto upc = lookup_barcode_online("123456789012", "en", options_);
  EXPECT_TRUE(upc.found);
  EXPECT_EQ(upc.barcode, "123456789012");
  EXPECT_EQ(server_.requests().size() - before, 7u);  // six for the code, one for the form
}

}  // namespace
}  // namespace pos::test
