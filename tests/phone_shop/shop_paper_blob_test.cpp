// The sealed personal-data file store through the command handler, with its
// files in the fixture's temp data folder.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "accounts/fingerprint.hpp"
#include "accounts/security_helpers.hpp"
#include "catalog/product_image_download.hpp"
#include "phone/shop/phone_shop_blob_cipher.hpp"
#include "phone/shop/phone_shop_blob_store.hpp"
#include "phone_shop/shop_paper_test_support.hpp"

namespace pos::test {
namespace {

namespace fs = std::filesystem;

class ShopBlobTest : public ShopPaperTest {
 protected:
  void SetUp() override {
    ShopPaperTest::SetUp();
    sign_in("Amal", "admin");
  }

  std::string save(const std::string& kind, const std::string& content, const std::string& extension = "") {
    std::string body = R"({"kind":")" + kind + R"(","base64Data":")" + catalog::base64_encode(content) + "\"";
    if (!extension.empty()) body += R"(,"extension":")" + extension + "\"";
    auto answer = call_ok("phoneshop_save_blob", body + "}");
    return answer.is_string() ? answer.as_string() : std::string();
  }
  std::string load(const std::string& path) {
    return call_text("phoneshop_load_blob", R"({"path":")" + path + "\"}");
  }
  static std::string quoted(const std::string& text) { return "\"" + text + "\""; }
  static std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  fs::path pii_dir() { return dir_.path() / "phoneshop_pii"; }
};

TEST_F(ShopBlobTest, SaveLoadDeleteAndTheKeyFile) {
  const std::string content = "\x89PNG\r\n\x1a\n not really an image";
  const std::string path = save("contract_cin", content, ".JPG");
  ASSERT_FALSE(path.empty());
  const fs::path file(path);
  EXPECT_EQ(file.parent_path(), pii_dir());
  EXPECT_TRUE(file.filename().string().starts_with("contract_cin_"));
  EXPECT_TRUE(file.filename().string().ends_with(".JPG.enc"));
  EXPECT_EQ(fs::file_size(file), content.size() + 28);
  EXPECT_EQ(read_file(file).find("not really"), std::string::npos);
  EXPECT_EQ(load(path), quoted(catalog::base64_encode(content)));

  struct stat info {};
  ASSERT_EQ(::stat((dir_.path() / "data.key").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(fs::file_size(dir_.path() / "data.key"), 32u);
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(pii_dir().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_shop_blob_meta WHERE kind='contract_cin' AND byte_size=" +
                       std::to_string(content.size())),
            1);
  // An empty content is a 28-byte file that loads back empty.
  const std::string empty = save("signature", "");
  EXPECT_EQ(fs::file_size(empty), 28u);
  EXPECT_EQ(load(empty), "\"\"");

  EXPECT_EQ(call_text("phoneshop_delete_blob", R"({"path":")" + path + "\"}"), "null");
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(load(path), "ERR: read failed: file not found");
  EXPECT_EQ(call_text("phoneshop_delete_blob", R"({"path":")" + path + "\"}"), "null");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_shop_blob_meta WHERE path='" + path + "'"), 0);
  EXPECT_EQ(load((dir_.path() / "store.db").string()), "ERR: path outside phoneshop_pii dir");
  EXPECT_EQ(call_text("phoneshop_delete_blob", R"({"path":")" + (dir_.path() / "store.db").string() + "\"}"),
            "ERR: path outside phoneshop_pii dir");
  EXPECT_TRUE(fs::exists(dir_.path() / "store.db"));
}

TEST_F(ShopBlobTest, SaveRefusals) {
  const std::string big(8 * 1024 * 1024, 'a');
  const struct {
    std::string body;
    std::string text;
  } cases[] = {
      {R"({"kind":"!!","base64Data":""})", "ERR: kind required"},
      {R"({"kind":"pickup_signature","base64Data":""})",
       "ERR: blob kind 'pickup_signature' is not allowed for phone-shop storage"},
      {R"({"kind":"Intake","base64Data":""})", "ERR: blob kind 'Intake' is not allowed for phone-shop storage"},
      {R"({"kind":"intake","base64Data":"","extension":"image/png"})", "ERR: blob extension 'imagepng' is not allowed"},
      {R"({"kind":"intake","base64Data":"QUJD\n"})", "ERR: invalid base64: "},
      {R"({"kind":"intake","base64Data":"QUJ"})", "ERR: invalid base64: "},
      {R"({"kind":"intake","base64Data":")" + catalog::base64_encode(big + "b") + "\"}", "ERR: blob > 8 MB"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(call_text("phoneshop_save_blob", c.body).starts_with(c.text)) << c.text;
  }
  EXPECT_FALSE(fs::exists(pii_dir()) && !fs::is_empty(pii_dir()));
  // Exactly 8 MiB is taken; a data URL is read after its first comma; "pre-photo" cleans to an allowed kind.
  EXPECT_FALSE(save("intake2", big).empty());
  auto from_url = call_ok("phoneshop_save_blob", R"({"kind":"pre-photo","base64Data":"data:image/png;base64,QUJD"})");
  ASSERT_TRUE(from_url.is_string());
  EXPECT_TRUE(from_url.as_string().ends_with(".bin.enc"));
  EXPECT_EQ(load(from_url.as_string()), "\"QUJD\"");
}

TEST_F(ShopBlobTest, EqualContentSharesTheSealedFileButNotTheReference) {
  const std::string first = save("intake", "same bytes", "jpg");
  const std::string second = save("contract_cin", "same bytes", "jpg");
  ASSERT_NE(first, second);
  EXPECT_TRUE(fs::equivalent(first, second));
  EXPECT_EQ(fs::hard_link_count(first), 2u);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_shop_blob_meta"), 2);

  // Deleting one reference leaves the other readable; the content goes with the last.
  EXPECT_EQ(call_text("phoneshop_delete_blob", R"({"path":")" + first + "\"}"), "null");
  EXPECT_EQ(load(second), quoted(catalog::base64_encode("same bytes")));
  EXPECT_EQ(fs::hard_link_count(second), 1u);
  EXPECT_EQ(call_text("phoneshop_delete_blob", R"({"path":")" + second + "\"}"), "null");
  EXPECT_TRUE(fs::is_empty(pii_dir()));

  // A recorded file that is gone is stored anew.
  const std::string third = save("intake", "same bytes", "jpg");
  EXPECT_EQ(fs::hard_link_count(third), 1u);
  EXPECT_EQ(load(third), quoted(catalog::base64_encode("same bytes")));
}

TEST_F(ShopBlobTest, TamperedTruncatedAndOlderMachineSealedFiles) {
  const std::string content(100, 'z');
  const std::string path = save("device", content, "png");
  std::string sealed = read_file(path);

  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {[&] { std::string b = sealed; b[40] = static_cast<char>(b[40] ^ 1); return b; }(), "ERR: decryption failed: "},
      {sealed.substr(0, sealed.size() - 1), "ERR: decryption failed: "},
      {sealed.substr(0, 20), "ERR: decryption failed: "},
      {sealed.substr(0, 12), "ERR: decryption failed: "},
      {sealed.substr(0, 11), "ERR: encrypted data too short"},
      {sealed.substr(0, 10), "ERR: encrypted data too short"},
  };
  for (const auto& c : cases) {
    write_file(path, c.bytes);
    EXPECT_TRUE(load(path).starts_with(c.text)) << c.bytes.size();
  }

  // A file sealed by an older release with the key bound to this machine.
  phone::BlobKey machine_key{};
  {
    auto g = guard();
    machine_key = phone::machine_bound_pii_key(*g);
    EXPECT_EQ(machine_key, accounts::derive_pii_key(accounts::machine_fingerprint(accounts::fingerprint_salt(*g))));
  }
  const fs::path older = pii_dir() / "intake_0abc.jpg.enc";
  write_file(older, *phone::seal_pii_blob(machine_key, "older photo"));
  EXPECT_EQ(load(older.string()), quoted(catalog::base64_encode("older photo")));

  // Neither key fits: the store does not hand out what it cannot authenticate.
  phone::BlobKey stranger{};
  stranger.fill(7);
  write_file(older, *phone::seal_pii_blob(stranger, "older photo"));
  EXPECT_TRUE(load(older.string()).starts_with("ERR: decryption failed: "));
}

}  // namespace
}  // namespace pos::test
