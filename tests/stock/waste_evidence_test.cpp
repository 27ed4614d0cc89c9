#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "catalog/product_image_download.hpp"
#include "stock/waste_test_support.hpp"

namespace pos::test {
namespace {

namespace fs = std::filesystem;

class WasteEvidence : public WasteTest {
 protected:
  fs::path folder() const { return dir_.path() / "waste_evidence"; }

  static std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::size_t files_in_folder() const {
    if (!fs::exists(folder())) return 0;
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()));
  }
  static std::string json_string(const std::string& text) { return json::json_value_to_text(json::Value(text)); }

  std::string read(const std::string& path) {
    return call_text("read_waste_evidence", R"({"path": )" + json_string(path) + "}");
  }
};

TEST_F(WasteEvidence, APhotoIsSavedAndReadBackByteForByte) {
  std::string every_byte;
  for (int i = 0; i < 256; ++i) every_byte.push_back(static_cast<char>(i));
  struct Case {
    std::string media_type;
    std::string bytes;
    std::string extension;
  };
  const std::vector<Case> cases = {
      {"image/png", "\x89PNG\r\n\x1a\n" + every_byte, ".png"},
      {"image/jpeg", "\xFF\xD8\xFF" + every_byte + "x", ".jpg"},
      {"image/webp", "RIFF" + every_byte + "xy", ".webp"},
      {"image/png", "", ".png"},
  };
  std::vector<std::string> paths;
  for (const auto& c : cases) {
    const std::string url = "data:" + c.media_type + ";base64," + catalog::base64_encode(c.bytes);
    const auto saved = call_value("save_waste_evidence", R"({"dataUrl": )" + json_string(url) + "}");
    ASSERT_TRUE(saved.is_string()) << c.media_type;
    const fs::path path = saved.as_string();
    EXPECT_EQ(path.parent_path(), folder());
    EXPECT_EQ(path.extension(), c.extension);
    EXPECT_EQ(path.stem().string().find_first_not_of("0123456789abcdef"), std::string::npos) << path;
    EXPECT_EQ(file_bytes(path), c.bytes);
    EXPECT_EQ(read(path.string()), "<ok: " + json_string(url) + ">");
    paths.push_back(path.string());
  }
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(std::unique(paths.begin(), paths.end()), paths.end());

  // The type read back follows the extension, in any case; anything else is PNG.
  write_bytes(folder() / "shot.JPEG", "jj");
  write_bytes(folder() / "note.txt", "tt");
  EXPECT_EQ(read((folder() / "shot.JPEG").string()), "<ok: \"data:image/jpeg;base64,amo=\">");
  EXPECT_EQ(read((folder() / "note.txt").string()), "<ok: \"data:image/png;base64,dHQ=\">");
  // A way through the parent folder that ends inside is fine.
  EXPECT_EQ(read((folder() / ".." / "waste_evidence" / "note.txt").string()),
            "<ok: \"data:image/png;base64,dHQ=\">");
}

TEST_F(WasteEvidence, MalformedPhotosAreRefusedAndNothingIsWritten) {
  struct Case {
    std::string url;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"data", "Unsupported image data"},
      {"DATA:image/png;base64,AAAA", "Unsupported image data"},
      {"data:image/png,AAAA", "Unsupported image data"},
      {"data:image/png;base64", "Unsupported image data"},
      {"data:image/jpg;base64,AAAA", "Only PNG, JPEG or WebP photos are supported"},
      {"data:image/png;name=a.png;base64,AAAA", "Only PNG, JPEG or WebP photos are supported"},
      {"data:image/gif;base64,AAAA", "Only PNG, JPEG or WebP photos are supported"},
      {"data:IMAGE/PNG;base64,AAAA", "Only PNG, JPEG or WebP photos are supported"},
      {"data:image/png;base64," + std::string(24'000'004, 'A'), "That photo is too large"},
      {"data:image/png;base64,AAAA\nAAAA", "Invalid image data: invalid length 9"},
      {"data:image/png;base64,AA A", "Invalid image data: invalid symbol 32 at offset 2"},
      {"data:image/png;base64,ab-_", "Invalid image data: invalid symbol 45 at offset 2"},
      {"data:image/png;base64,AAA", "Invalid image data: invalid length 3"},
      {"data:image/png;base64,AA", "Invalid image data: invalid length 2"},
      {"data:image/png;base64,AAAA====", "Invalid image data: invalid padding at offset 4"},
      {"data:image/png;base64,A===", "Invalid image data: invalid padding at offset 1"},
      {"data:image/png;base64,AA=A", "Invalid image data: invalid padding at offset 2"},
      {"data:image/png;base64,AA==AAAA", "Invalid image data: invalid padding at offset 2"},
      {"data:image/png;base64,AB==", "Invalid image data: invalid last symbol at offset 1"},
      {"data:image/png;base64,AAB=", "Invalid image data: invalid last symbol at offset 2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call_text("save_waste_evidence", R"({"dataUrl": )" + json_string(c.url) + "}"), c.error)
        << c.url.substr(0, 60);
  }
  EXPECT_EQ(files_in_folder(), 0u);

  // Exactly the limit passes the size check and decodes.
  const auto at_limit = call_text("save_waste_evidence",
                                  R"({"dataUrl": ")" "data:image/png;base64," + std::string(24'000'000, 'A') + "\"}");
  EXPECT_TRUE(at_limit.starts_with("<ok:")) << at_limit.substr(0, 80);

  // Recording photos needs the waste key; a waiter without it is refused.
  sign_in("Wes", "waiter");
  EXPECT_TRUE(call_text("save_waste_evidence", R"({"dataUrl": "data:image/png;base64,AAAA"})")
                  .starts_with("Permission denied"));
  EXPECT_EQ(files_in_folder(), 1u);
}

TEST_F(WasteEvidence, OnlyFilesInsideTheFolderAreRead) {
  fs::create_directories(folder());
  write_bytes(dir_.path() / "secret.png", "top secret");
  fs::create_directory_symlink(dir_.path(), folder() / "up");
  fs::create_symlink(dir_.path() / "secret.png", folder() / "link.png");
  fs::create_directories(dir_.path() / "waste_evidence_old");
  write_bytes(dir_.path() / "waste_evidence_old" / "a.png", "old");

  const std::string outside = "Evidence path is outside the evidence folder";
  struct Case {
    fs::path path;
    std::string error;
  };
  const std::vector<Case> cases = {
      {dir_.path() / "store.db", outside},
      {dir_.path() / "secret.png", outside},
      {folder() / ".." / "secret.png", outside},
      {folder() / "link.png", outside},
      {folder() / "up" / "secret.png", outside},
      // A sibling whose name merely starts like the folder's is outside too.
      {dir_.path() / "waste_evidence_old" / "a.png", outside},
  };
  for (const auto& c : cases) EXPECT_EQ(read(c.path.string()), c.error) << c.path;

  const auto missing = read((folder() / "gone.png").string());
  EXPECT_TRUE(missing.starts_with("Evidence file unavailable: ")) << missing;
  EXPECT_GT(missing.size(), std::string("Evidence file unavailable: ").size());

  session_.clear();
  EXPECT_EQ(read((folder() / "gone.png").string()), "Authentication required");
}

}  // namespace
}  // namespace pos::test
