// Compact codes: typed-code checks, minting from the sequence, set and ensure
// with their refusals, the alias lookup, and the three commands.
#include <gtest/gtest.h>

#include "catalog/compact_barcode_store.hpp"
#include "catalog/product_store.hpp"
#include "catalog_test_support.hpp"

namespace pos::test {
namespace {

TEST(CompactBarcodeInput, KeepsTheDigitsAndRefusesWhatIsNoCode) {
  struct Case {
    const char* input;
    const char* result;  // the code, or the refusal
  };
  for (const Case& c : {
           Case{" 12-34 ", "1234"},
           Case{"0001", "0001"},
           Case{"ab7c", "7"},
           Case{"1234567890123456", "1234567890123456"},
           Case{"abc", "Enter a numeric Brantel Compact barcode"},
           Case{"", "Enter a numeric Brantel Compact barcode"},
           // Arabic-Indic digits are not ASCII digits.
           Case{"\xD9\xA1\xD9\xA2", "Enter a numeric Brantel Compact barcode"},
           // Length is tested before zeros.
           Case{"00000000000000000", "Brantel Compact barcodes must be at most 16 digits"},
           Case{"0-0 0", "Brantel Compact barcode cannot be all zeros"},
       }) {
    auto code = catalog::normalize_compact_barcode_input(c.input);
    EXPECT_EQ(code ? *code : code.error().message, c.result) << c.input;
  }
}

class CompactBarcodeTest : public CatalogTest {
 protected:
  std::int64_t next_value() { return scalar_int("SELECT next_value FROM brantel_compact_barcode_seq WHERE id = 1"); }
  void set_next_value(std::int64_t n) {
    exec("UPDATE brantel_compact_barcode_seq SET next_value = " + std::to_string(n) + " WHERE id = 1");
  }
  std::int64_t alias_rows() { return scalar_int("SELECT COUNT(*) FROM product_barcode_aliases"); }

  std::string mint() {
    auto g = guard();
    auto code = catalog::next_compact_barcode(*g);
    return code ? *code : "ERR: " + code.error().message;
  }
  static std::string text(const Result<std::string>& r) { return r ? *r : "ERR: " + r.error().message; }
};

TEST_F(CompactBarcodeTest, MintsEvenSixThenEightDigitCodesAndMovesTheSequence) {
  EXPECT_EQ(next_value(), 100000);  // seeded by the schema
  struct Case {
    std::int64_t start;
    const char* code;
    std::int64_t after;
  };
  for (const Case& c : {
           Case{100000, "100000", 100002},
           Case{100001, "100002", 100004},
           Case{999998, "999998", 1000000},
           Case{999999, "10000000", 10000002},
           Case{1000000, "10000000", 10000002},
           Case{5, "100000", 100002},
           Case{-7, "100000", 100002},
           Case{99999998, "99999998", 100000000},
           Case{99999999, "ERR: Brantel Compact barcode sequence exhausted", 99999999},
       }) {
    set_next_value(c.start);
    EXPECT_EQ(mint(), c.code) << c.start;
    EXPECT_EQ(next_value(), c.after) << c.start;
  }
  // The last code has gone: every later mint fails.
  set_next_value(99999998);
  EXPECT_EQ(mint(), "99999998");
  EXPECT_EQ(mint(), "ERR: Brantel Compact barcode sequence exhausted");
}

TEST_F(CompactBarcodeTest, MintingSkipsCodesInUseAsBarcodeOrAlias) {
  insert_product("100000", "Main barcode looks like a code", 100);
  const auto owner = insert_product("P", "Owner", 100);
  exec("INSERT INTO product_barcode_aliases (product_id, barcode, kind) VALUES (" + std::to_string(owner) +
       ", '100002', 'supplier')");
  EXPECT_EQ(mint(), "100004");
  EXPECT_EQ(next_value(), 100006);
}

TEST_F(CompactBarcodeTest, SettingStoresTheTypedCodeAndKeepsTheSequenceAhead) {
  const auto a = insert_product("A-MAIN", "A", 100);
  const auto b = insert_product("B-MAIN", "B", 100);

  EXPECT_EQ(text(catalog::db_set_brantel_compact_barcode(*db_, a, " 12-34 ")), "1234");
  EXPECT_EQ(next_value(), 100000);  // below the minted range
  EXPECT_EQ(text(catalog::db_set_brantel_compact_barcode(*db_, a, "500000")), "500000");
  EXPECT_EQ(next_value(), 500002);
  // A new code replaces the product's code in place; an odd code moves the
  // sequence to the next even number past it.
  set_next_value(100000);
  EXPECT_EQ(text(catalog::db_set_brantel_compact_barcode(*db_, a, "500001")), "500001");
  EXPECT_EQ(next_value(), 500004);
  EXPECT_EQ(alias_rows(), 1);
  EXPECT_EQ(catalog::db_get_brantel_compact_barcode(*db_, a).value(), std::optional<std::string>("500001"));
  // The same code again changes nothing, the sequence included.
  set_next_value(400000);
  EXPECT_EQ(text(catalog::db_set_brantel_compact_barcode(*db_, a, "500001")), "500001");
  EXPECT_EQ(next_value(), 400000);

  // Codes beyond the minted range never move the sequence, so a long typed
  // code cannot use it up.
  EXPECT_EQ(text(catalog::db_set_brantel_compact_barcode(*db_, b, "1234567890123456")), "1234567890123456");
  EXPECT_EQ(text(catalog::db_set_brantel_compact_barcode(*db_, b, "99999999")), "99999999");
  EXPECT_EQ(next_value(), 400000);
  EXPECT_EQ(text(catalog::db_ensure_brantel_compact_barcode(*db_, insert_product("C-MAIN", "C", 1))), "400000");

  struct Case {
    std::int64_t product;
    const char* input;
    const char* result;
  };
  for (const Case& c : {
           Case{a, "B-MAIN", "ERR: Enter a numeric Brantel Compact barcode"},
           Case{a, "99999999", "ERR: That Brantel Compact barcode is already assigned to another product"},
           Case{b, "99999999", "99999999"},  // its own code is no conflict
           Case{999, "700000", "ERR: Product not found for Brantel Compact barcode"},
       })
    EXPECT_EQ(text(catalog::db_set_brantel_compact_barcode(*db_, c.product, c.input)), c.result) << c.input;
  EXPECT_EQ(next_value(), 400002);
  EXPECT_EQ(alias_rows(), 3);
}

TEST_F(CompactBarcodeTest, SettingACodeThatIsAMainBarcodeIsRefused) {
  const auto a = insert_product("777777", "A", 100);
  insert_product("888888", "B", 100);
  for (const char* code : {"777777", "888888"}) {
    auto r = catalog::db_set_brantel_compact_barcode(*db_, a, code);
    ASSERT_FALSE(r) << code;
    EXPECT_EQ(r.error().message, "That code is already used as a product barcode");
  }
  EXPECT_EQ(alias_rows(), 0);
  EXPECT_EQ(next_value(), 100000);
}

TEST_F(CompactBarcodeTest, EnsureMintsOnceAndResolvesByMainBarcode) {
  const auto a = insert_product("A-MAIN", "A", 100);
  insert_product("B-MAIN", "B", 100);

  EXPECT_EQ(text(catalog::db_ensure_brantel_compact_barcode(*db_, a)), "100000");
  EXPECT_EQ(text(catalog::db_ensure_brantel_compact_barcode(*db_, a)), "100000");
  EXPECT_EQ(next_value(), 100002);
  EXPECT_EQ(text(catalog::db_ensure_brantel_compact_barcode_by_product_barcode(*db_, " B-MAIN ")), "100002");
  EXPECT_EQ(text(catalog::db_set_brantel_compact_barcode_by_product_barcode(*db_, "B-MAIN", "600000")), "600000");
  EXPECT_EQ(catalog::db_get_brantel_compact_barcode_by_product_barcode(*db_, "\tB-MAIN").value(),
            std::optional<std::string>("600000"));

  EXPECT_EQ(text(catalog::db_ensure_brantel_compact_barcode(*db_, 999)),
            "ERR: Product not found for Brantel Compact barcode");
  EXPECT_EQ(text(catalog::db_ensure_brantel_compact_barcode_by_product_barcode(*db_, "NOPE")),
            "ERR: Product not found for Brantel Compact barcode");
  // The main-barcode form finds the product before it checks the typed code.
  EXPECT_EQ(text(catalog::db_set_brantel_compact_barcode_by_product_barcode(*db_, "NOPE", "abc")),
            "ERR: Product not found for Brantel Compact barcode");
  EXPECT_FALSE(catalog::db_get_brantel_compact_barcode(*db_, 999).value());
  EXPECT_FALSE(catalog::db_get_brantel_compact_barcode_by_product_barcode(*db_, "NOPE").value());
  EXPECT_EQ(next_value(), 600002);

  auto g = guard();
  EXPECT_EQ(catalog::find_product_id_by_compact_barcode(*g, " 100000 ").value(), std::optional<std::int64_t>(a));
  EXPECT_FALSE(catalog::find_product_id_by_compact_barcode(*g, "  ").value());
  EXPECT_FALSE(catalog::find_product_id_by_compact_barcode(*g, "100004").value());
}

TEST_F(CompactBarcodeTest, WithoutTheAliasTableReadsFindNothingAndWritesRefuse) {
  const auto a = insert_product("A-MAIN", "A", 100);
  exec("DROP TABLE product_barcode_aliases");
  EXPECT_FALSE(catalog::db_get_brantel_compact_barcode(*db_, a).value());
  EXPECT_EQ(text(catalog::db_set_brantel_compact_barcode(*db_, a, "123456")),
            "ERR: Brantel Compact barcode schema is not ready");
  EXPECT_EQ(text(catalog::db_ensure_brantel_compact_barcode(*db_, a)),
            "ERR: Brantel Compact barcode schema is not ready");
  EXPECT_EQ(next_value(), 100000);
  {
    auto g = guard();
    EXPECT_FALSE(catalog::find_product_id_by_compact_barcode(*g, "100000").value());
  }
  // The product lookup still works by main barcode and finds nothing else.
  EXPECT_TRUE(catalog::db_get_product(*db_, "A-MAIN").value());
  EXPECT_FALSE(catalog::db_get_product(*db_, "100000").value());
}

TEST_F(CompactBarcodeTest, CommandsPickTheProductAndGuardTheWrites) {
  const auto a = insert_product("A-MAIN", "A", 100);
  insert_product("B-MAIN", "B", 100);
  const std::string by_a = R"("productId":)" + std::to_string(a);

  EXPECT_EQ(call_text("get_brantel_compact_barcode", "{" + by_a + "}"), "ERR: Authentication required");
  sign_in("till", "cashier");
  EXPECT_EQ(call_text("get_brantel_compact_barcode", "{" + by_a + "}"), "null");
  EXPECT_EQ(call_text("ensure_brantel_compact_barcode", "{" + by_a + "}"), "ERR: Permission denied: products.edit");
  EXPECT_EQ(call_text("set_brantel_compact_barcode", R"({"barcode":"5", )" + by_a + "}"),
            "ERR: Permission denied: products.edit");
  EXPECT_EQ(denied_rows(), 2);
  EXPECT_EQ(alias_rows(), 0);

  sign_in("boss", "manager");
  // "productId" wins over "productBarcode".
  EXPECT_EQ(call_text("ensure_brantel_compact_barcode", "{" + by_a + R"(, "productBarcode":"B-MAIN"})"),
            "\"100000\"");
  EXPECT_EQ(call_text("set_brantel_compact_barcode", R"({"barcode":" 42 ", "productBarcode":" B-MAIN "})"), "\"42\"");
  EXPECT_EQ(call_text("get_brantel_compact_barcode", R"({"productBarcode":"B-MAIN"})"), "\"42\"");
  EXPECT_EQ(call_text("get_brantel_compact_barcode", "{" + by_a + "}"), "\"100000\"");

  for (const char* name : {"get_brantel_compact_barcode", "ensure_brantel_compact_barcode"}) {
    EXPECT_EQ(call_text(name, R"({"productBarcode":"  "})"), "ERR: product_id or product_barcode is required") << name;
    EXPECT_EQ(call_text(name, "{}"), "ERR: product_id or product_barcode is required") << name;
  }
  EXPECT_EQ(call_text("set_brantel_compact_barcode", "{" + by_a + "}"),
            "ERR: invalid args `barcode` for command `set_brantel_compact_barcode`: command "
            "set_brantel_compact_barcode missing required key barcode");
  EXPECT_EQ(call_text("get_brantel_compact_barcode", R"({"productId":"1"})").rfind(
                "ERR: invalid args `productId` for command `get_brantel_compact_barcode`: ", 0),
            0u);
}

}  // namespace
}  // namespace pos::test
