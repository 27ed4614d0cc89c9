// The barcode lookup's pure rules: which codes may leave the shop, the forms
// a code is asked under, the reading of each source's reply, photo typing
// and the address checks.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include "catalog/barcode_gtin.hpp"
#include "catalog/barcode_lookup_client.hpp"
#include "catalog/lookup_url.hpp"
#include "catalog/product_data_parsers.hpp"
#include "catalog/product_image_download.hpp"
#include "json/json.hpp"

namespace pos::test {
namespace {

using namespace pos::catalog;

json::Value parse(std::string_view text) {
  auto value = json::parse_json_value_text(text);
  EXPECT_TRUE(value) << text;
  return value.value_or(json::Value());
}

TEST(BarcodeEligibility, OnlyPublicGtinsWithAGoodCheckDigit) {
  struct Case {
    const char* code;
    bool eligible;
  };
  for (const Case& c : {
           Case{" 4006381333931\t", true},   // trimmed first
           Case{"4006381333932", false},     // wrong check digit
           Case{"abcdefgh", false},
           Case{"1234567890", false},         // 10 digits
           Case{"400638133393100", false},    // 15 digits
           Case{"", false},
           Case{"4006381333931x", false},
           Case{"2000000000008", false},      // in-store: 13 digits from 2
           Case{"0200000000004", false},      // 02
           Case{"040000000006", false},       // 12 digits from 04
           Case{"20000004", false},           // 8 digits from 2
           Case{"12345670", true},
           Case{"123456789012", true},
           Case{"24006381333935", true},      // judged without the packaging indicator
           Case{"14006381333938", true},
           Case{"12000000000005", false},     // indicator dropped: 2000000000000 is in-store
           Case{"\xE2\x80\x83" "9780306406157", true},  // an em space is white space too
       }) {
    EXPECT_EQ(is_lookup_eligible_gtin(c.code), c.eligible) << c.code;
  }
}

TEST(BarcodeEligibility, FormsOfACodeInTheOrderTheyAreAsked) {
  using Forms = std::vector<std::string>;
  EXPECT_EQ(barcode_lookup_candidates("12345670"), Forms{"12345670"});
  EXPECT_EQ(barcode_lookup_candidates("123456789012"), (Forms{"123456789012", "0123456789012"}));
  EXPECT_EQ(barcode_lookup_candidates("0123456789012"), (Forms{"0123456789012", "123456789012"}));
  EXPECT_EQ(barcode_lookup_candidates("00012345678905"),
            (Forms{"00012345678905", "0012345678905", "012345678905"}));
  EXPECT_EQ(barcode_lookup_candidates("10012345678902"),
            (Forms{"10012345678902", "012345678905", "0012345678905"}));
  EXPECT_EQ(barcode_lookup_candidates("14006381333938"), (Forms{"14006381333938", "4006381333931"}));
}

TEST(ProductDataText, ListFieldsCutAtCommasSingleFieldsKeepThem) {
  EXPECT_EQ(first_listed_text(" Ferrero, Nutella "), "Ferrero");
  EXPECT_EQ(first_listed_text(" , Brand"), std::nullopt);
  EXPECT_EQ(first_listed_text("\xC2\xA0 \t"), std::nullopt);  // no-break space
  EXPECT_EQ(single_field_text("2 x 1,5 L"), "2 x 1,5 L");
  EXPECT_EQ(single_field_text("Hello, World"), "Hello, World");
  EXPECT_EQ(single_field_text(" ,, , "), std::nullopt);
  EXPECT_EQ(single_field_text(", Name ,"), "Name");

  EXPECT_EQ(normalize_facts_category("en:breakfast-cereals, en:cereals"), "Breakfast cereals");
  EXPECT_EQ(normalize_facts_category("en:sweet-snacks"), "Sweet snacks");
  EXPECT_EQ(normalize_facts_category("fr:\xC3\xA9picerie"), "\xC3\x89picerie");  // épicerie → Épicerie
  EXPECT_EQ(normalize_facts_category("de:\xC3\x9F-x"), "SS x");  // full upper case of ß
  EXPECT_EQ(normalize_facts_category("en:--"), std::nullopt);
  EXPECT_EQ(normalize_facts_category(" , x"), std::nullopt);

  EXPECT_EQ(two_letter_language("fr-FR"), "fr");
  EXPECT_EQ(two_letter_language("AR"), "ar");
  EXPECT_EQ(two_letter_language("french"), "fr");
  EXPECT_EQ(two_letter_language(""), "");
  EXPECT_EQ(two_letter_language("e\xC3\xA9"), "e\xC3\xA9");  // the third byte continues a character
}

TEST(ProductDataText, LocalizedNamesFollowTheLanguageOrder) {
  const auto product = parse(R"({"product_name":"Plain","product_name_fr":"Fran","product_name_en":" , ",)"
                             R"("product_name_ar":"Arab"})");
  EXPECT_EQ(pick_localized_text(product, "fr", "product_name"), "Fran");
  EXPECT_EQ(pick_localized_text(product, "AR", "product_name"), "Arab");
  // "_en" is only commas and white space: the next key answers.
  EXPECT_EQ(pick_localized_text(product, "de", "product_name"), "Plain");
  const auto only_fr = parse(R"({"product_name":5,"product_name_fr":"Fran"})");
  EXPECT_EQ(pick_localized_text(only_fr, "de", "product_name"), "Fran");
  EXPECT_EQ(pick_localized_text(only_fr, "de", "generic_name"), std::nullopt);
}

TEST(ProductDataReplies, FactsProduct) {
  const auto hit = parse_facts_product(
      parse(R"({"status":1,"product":{"product_name_fr":"Pâte à tartiner","generic_name":"Spread, hazelnut",)"
            R"("brands":"Ferrero, Nutella","categories":"en:sweet-spreads, en:spreads","quantity":"2 x 1,5 L",)"
            R"("image_front_small_url":"  ","image_small_url":" https://img/x.jpg ","image_url":"https://img/y"}})"),
      "fr", "Open Food Facts");
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->name, "Pâte à tartiner");
  EXPECT_EQ(hit->brand, "Ferrero");
  EXPECT_EQ(hit->category, "Sweet spreads");
  EXPECT_EQ(hit->quantity, "2 x 1,5 L");
  EXPECT_EQ(hit->description, "Spread, hazelnut");
  EXPECT_EQ(hit->image_url, "https://img/x.jpg");
  EXPECT_EQ(hit->source, "Open Food Facts");
  EXPECT_EQ(hit->attribution, "Open Food Facts");
  EXPECT_EQ(hit_completeness(*hit), 18u);

  // Only the integer 1 counts as found; a name falls back to the generic name.
  EXPECT_FALSE(parse_facts_product(parse(R"({"status":1.0,"product":{"product_name":"x"}})"), "en", "S"));
  EXPECT_FALSE(parse_facts_product(parse(R"({"status":"1","product":{"product_name":"x"}})"), "en", "S"));
  EXPECT_FALSE(parse_facts_product(parse(R"({"status":1})"), "en", "S"));
  EXPECT_FALSE(parse_facts_product(parse(R"({"status":1,"product":{"brands":"b"}})"), "en", "S"));
  const auto generic = parse_facts_product(parse(R"({"status":1,"product":{"generic_name_en":"Oats"}})"), "en", "S");
  ASSERT_TRUE(generic);
  EXPECT_EQ(generic->name, "Oats");
  EXPECT_EQ(hit_completeness(*generic), 10u);
}

TEST(ProductDataReplies, OpenLibraryBook) {
  const auto hit = parse_open_library_book(
      parse(R"({"ISBN:9780306406157":{"title":"Hello, World","authors":[{"name":"Doe, Jane"}],)"
            R"("publishers":[{"name":"Plenum, NY"}],"number_of_pages":320,)"
            R"("cover":{"medium":"https://covers/m.jpg","large":"https://covers/l.jpg"}}})"),
      "9780306406157");
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->name, "Hello, World");
  EXPECT_EQ(hit->brand, "Doe");
  EXPECT_EQ(hit->description, "Plenum, NY");
  EXPECT_EQ(hit->quantity, "320 pages");
  EXPECT_EQ(hit->category, "Books");
  EXPECT_EQ(hit->image_url, "https://covers/m.jpg");

  // The first cover size present decides, even when it is not a text.
  const auto odd = parse_open_library_book(
      parse(R"({"ISBN:1":{"title":"T","number_of_pages":"320","cover":{"medium":7,"small":"https://s"}}})"), "1");
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->image_url, std::nullopt);
  EXPECT_EQ(odd->quantity, std::nullopt);
  EXPECT_FALSE(parse_open_library_book(parse(R"({"ISBN:2":{"title":"T"}})"), "1"));
  EXPECT_FALSE(parse_open_library_book(parse(R"({"ISBN:1":{"title":" "}})"), "1"));
}

TEST(ProductDataReplies, WikidataItem) {
  const auto reply = [](const char* label, const char* brand) {
    return parse(std::string(R"({"results":{"bindings":[{"itemLabel":{"value":")") + label +
                 R"("},"brandLabel":{"value":")" + brand +
                 R"("},"image":{"value":"http://commons/Special:FilePath/a.jpg"}}]}})");
  };
  const auto hit = parse_wikidata_hit(reply(" Quaker Oats ", "Q123"));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->name, "Quaker Oats");  // only an item id counts as unlabelled
  EXPECT_EQ(hit->brand, std::nullopt);
  EXPECT_EQ(hit->image_url, "http://commons/Special:FilePath/a.jpg?width=400");
  EXPECT_EQ(hit->category, std::nullopt);
  EXPECT_EQ(parse_wikidata_hit(reply("Oats", "Quaker, PepsiCo"))->brand, "Quaker");
  EXPECT_FALSE(parse_wikidata_hit(reply("Q4115189", "B")));
  EXPECT_FALSE(parse_wikidata_hit(parse(R"({"results":{"bindings":[]}})")));
  const auto query_image =
      parse_wikidata_hit(parse(R"({"results":{"bindings":[{"itemLabel":{"value":"X"},"image":{"value":"https://i?a=1"}}]}})"));
  EXPECT_EQ(query_image->image_url, "https://i?a=1&width=400");
}

TEST(ProductDataReplies, MusicBrainzRelease) {
  const auto reply = parse(R"({"releases":[
      {"id":"a","barcode":"","title":"No barcode"},
      {"id":"b","barcode":"999","title":"Other"},
      {"id":"c1","barcode":"724384960650","title":"Abbey Road","artist-credit":[{"name":"The Beatles, Band"}],
       "media":[{"format":"CD, Enhanced"}]},
      {"id":"d","barcode":"0724384960650","title":"Later"}]})");
  const auto hit = parse_musicbrainz_release(reply, "0724384960650", "https://caa");
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->name, "Abbey Road");
  EXPECT_EQ(hit->brand, "The Beatles");
  EXPECT_EQ(hit->quantity, "CD, Enhanced");
  EXPECT_EQ(hit->category, "Music");
  EXPECT_EQ(hit->image_url, "https://caa/release/c1/front-250");

  // The first matching release decides, even without a title.
  const auto untitled = parse(R"({"releases":[{"id":"x","barcode":"00123"},{"id":"y","barcode":"123","title":"T"}]})");
  EXPECT_FALSE(parse_musicbrainz_release(untitled, "123", "https://caa"));
  EXPECT_FALSE(parse_musicbrainz_release(parse(R"({"releases":[]})"), "123", "https://caa"));
}

TEST(ProductPhoto, TypedByItsBytesThenByTheDeclaredType) {
  struct Case {
    std::string body;
    std::optional<std::string> declared;
    const char* type;
  };
  const std::string png = "\x89PNG\r\n\x1a\n";
  for (const Case& c : {
           Case{"\xFF\xD8\xFF", "image/png", "image/jpeg"},
           Case{png, "image/jpeg", "image/png"},
           Case{"\x89PNG\r\n", "image/gif", "image/gif"},  // under 8 bytes: not PNG
           Case{std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), std::nullopt, "image/webp"},
           Case{"GIF89a", std::nullopt, "image/gif"},
           Case{"abc", "image/webp; charset=binary", "image/webp"},
           Case{"abc", " image/png ", "image/png"},
           Case{"abc", "IMAGE/PNG", "image/jpeg"},
           Case{"abc", "text/html", "image/jpeg"},
           Case{"abc", std::nullopt, "image/jpeg"},
       }) {
    EXPECT_EQ(sniff_image_mime(c.body, c.declared), c.type) << c.body;
  }
  EXPECT_EQ(base64_encode("abc"), "YWJj");
  EXPECT_EQ(base64_encode("ab"), "YWI=");
  EXPECT_EQ(base64_encode(""), "");
}

sockaddr_storage address_of(const char* text) {
  sockaddr_storage storage{};
  if (inet_pton(AF_INET, text, &reinterpret_cast<sockaddr_in&>(storage).sin_addr) == 1) {
    storage.ss_family = AF_INET;
  } else {
    EXPECT_EQ(inet_pton(AF_INET6, text, &reinterpret_cast<sockaddr_in6&>(storage).sin6_addr), 1) << text;
    storage.ss_family = AF_INET6;
  }
  return storage;
}

TEST(LookupAddresses, OnlyPublicPeersAndAcceptedBaseAddresses) {
  for (const char* refused : {"127.0.0.1", "10.1.2.3", "172.16.0.1", "172.31.255.255", "192.168.1.1",
                              "169.254.169.254", "100.64.0.1", "0.0.0.0", "224.0.0.1", "255.255.255.255", "::1",
                              "::", "fe80::1", "fd00::1", "::ffff:192.168.0.1", "::ffff:127.0.0.1", "ff02::1"}) {
    const auto peer = address_of(refused);
    EXPECT_FALSE(is_public_address(reinterpret_cast<const sockaddr&>(peer))) << refused;
  }
  for (const char* allowed : {"8.8.8.8", "172.32.0.1", "93.184.216.34", "2606:4700::1111", "::ffff:8.8.8.8"}) {
    const auto peer = address_of(allowed);
    EXPECT_TRUE(is_public_address(reinterpret_cast<const sockaddr&>(peer))) << allowed;
  }
  const auto loopback = address_of("127.0.0.1");
  EXPECT_TRUE(public_or_loopback_addresses()(reinterpret_cast<const sockaddr&>(loopback)));

  EXPECT_EQ(accepted_base_url("https://world.openfoodfacts.org/"), "https://world.openfoodfacts.org");
  EXPECT_EQ(accepted_base_url("http://127.0.0.1:8080/off"), "http://127.0.0.1:8080/off");
  EXPECT_EQ(accepted_base_url("http://localhost:1"), "http://localhost:1");
  EXPECT_EQ(accepted_base_url("http://[::1]:1"), "http://[::1]:1");
  EXPECT_EQ(accepted_base_url("http://example.com"), std::nullopt);
  EXPECT_EQ(accepted_base_url("http://127.0.0.1.example.com"), std::nullopt);
  EXPECT_EQ(accepted_base_url("ftp://example.com"), std::nullopt);
  EXPECT_EQ(accepted_base_url("https://example.com/?x="), std::nullopt);
  EXPECT_EQ(percent_encode("12 3/4?"), "12%203%2F4%3F");
}

}  // namespace
}  // namespace pos::test
