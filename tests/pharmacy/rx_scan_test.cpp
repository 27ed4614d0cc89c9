// Stored prescription scans: the file name, never an overwrite, and every
// refusal of a source that is not a small regular image or PDF.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pharmacy/rx_scan.hpp"
#include "rx_test_support.hpp"

namespace pos::pharmacy {
namespace {

namespace fs = std::filesystem;

const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "image";
const std::string kJpeg = "\xff\xd8\xff\xe0jpeg";
const std::string kPdf = "%PDF-1.7 body";

class RxScans : public test::RxTest {
 protected:
  std::string save(const std::string& reference, const fs::path& source) {
    auto saved = save_rx_scan(services_.data_dir, reference, source.string(), test::kPinnedNow);
    return saved ? *saved : "ERR: " + saved.error().message;
  }
  std::string stored(const std::string& relative) {
    std::ifstream in(services_.data_dir / relative, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  std::size_t stored_count() {
    const auto folder = services_.data_dir / "rx_scans";
    if (!fs::exists(folder)) return 0;
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
  }
};

TEST_F(RxScans, NamesKeepUnicodeLettersAndDigitsOfTheReferenceAndTheExtensionAsWritten) {
  struct Case {
    std::string reference;
    std::string kept;
  };
  for (const auto& c : std::vector<Case>{
           {"RX 12/34", "RX1234"},
           {"../../etc/passwd", "etcpasswd"},
           {"ordonnance-é_٣٤", "ordonnance-é_٣٤"},  // Arabic-Indic digits are numbers
           {"Ⅻ½x", "Ⅻ½x"},                          // letter and other numbers
           {"a b.c\\d:e*😀", "abcde"},
           {"", ""},
       })
    EXPECT_EQ(rx_scan_reference_text(c.reference), c.kept) << c.reference;

  const auto pdf = write_file("scan.PDF", kPdf);
  EXPECT_EQ(save("RX 12/34", pdf), "rx_scans/RX1234_1772359200.PDF");
  EXPECT_EQ(stored("rx_scans/RX1234_1772359200.PDF"), kPdf);
  struct stat info {};
  ASSERT_EQ(::stat((services_.data_dir / "rx_scans/RX1234_1772359200.PDF").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  EXPECT_EQ(save("///", write_file("photo.jpeg", kJpeg)), "rx_scans/_1772359200.jpeg");
  EXPECT_EQ(save("p", write_file("p.Png", kPng)), "rx_scans/p_1772359200.Png");
}

TEST_F(RxScans, ASecondScanInTheSameSecondNeverReplacesTheFirst) {
  const auto first = write_file("a.pdf", kPdf + " first");
  const auto second = write_file("b.pdf", kPdf + " second");
  const auto third = write_file("c.pdf", kPdf + " third");
  EXPECT_EQ(save("RX-1", first), "rx_scans/RX-1_1772359200.pdf");
  EXPECT_EQ(save("RX-1", second), "rx_scans/RX-1_1772359200-2.pdf");
  EXPECT_EQ(save("RX 1", third), "rx_scans/RX1_1772359200.pdf");
  EXPECT_EQ(save("RX-1", third), "rx_scans/RX-1_1772359200-3.pdf");
  EXPECT_EQ(stored("rx_scans/RX-1_1772359200.pdf"), kPdf + " first");
  EXPECT_EQ(stored("rx_scans/RX-1_1772359200-2.pdf"), kPdf + " second");

  // A link planted under the next name is not followed: the name is skipped.
  fs::create_symlink(dir_.path() / "outside.pdf", services_.data_dir / "rx_scans/RX-1_1772359200-4.pdf");
  EXPECT_EQ(save("RX-1", first), "rx_scans/RX-1_1772359200-5.pdf");
  EXPECT_FALSE(fs::exists(dir_.path() / "outside.pdf"));
}

TEST_F(RxScans, SourcesThatAreNotSmallRegularScansOfTheirKindAreRefused) {
  const std::string type = "ERR: Only PNG, JPG, JPEG, and PDF files are allowed";
  const auto real = write_file("real.pdf", kPdf);
  fs::create_symlink(real, dir_.path() / "link.pdf");
  fs::create_directory(dir_.path() / "folder.pdf");
  ASSERT_EQ(::mkfifo((dir_.path() / "pipe.pdf").c_str(), 0600), 0);
  {
    std::ofstream big(dir_.path() / "big.png", std::ios::binary);
    big << kPng;
    big.seekp(static_cast<std::streamoff>(kRxScanMaxBytes));
    big << 'x';
  }
  const auto exactly_cap = write_file("cap.png", kPng + std::string(kRxScanMaxBytes - kPng.size(), 'x'));

  struct Case {
    fs::path source;
    std::string answer;
  };
  for (const auto& c : std::vector<Case>{
           {write_file("x.gif", "GIF89a"), type},
           {write_file("noext", kPdf), type},
           {write_file(".pdf", kPdf), type},
           {write_file("renamed.png", kPdf), type},
           {write_file("short.jpg", "\xff\xd8"), type},
           {write_file("empty.pdf", ""), type},
           {dir_.path() / "link.pdf", "ERR: Failed to copy Rx scan: not a regular file"},
           {dir_.path() / "folder.pdf", "ERR: Failed to copy Rx scan: not a regular file"},
           {dir_.path() / "pipe.pdf", "ERR: Failed to copy Rx scan: not a regular file"},
           {dir_.path() / "big.png", "ERR: Failed to copy Rx scan: file is larger than 20 MiB"},
           {dir_.path() / "missing.pdf", "ERR: Failed to copy Rx scan: No such file or directory"},
       })
    EXPECT_EQ(save("R", c.source), c.answer) << c.source;
  EXPECT_EQ(stored_count(), 0u);

  EXPECT_EQ(save("R", exactly_cap), "rx_scans/R_1772359200.png");
  EXPECT_EQ(fs::file_size(services_.data_dir / "rx_scans/R_1772359200.png"), kRxScanMaxBytes);

  // Without a data folder there is nowhere to keep the scan.
  auto unresolved = save_rx_scan({}, "R", real.string(), test::kPinnedNow);
  ASSERT_FALSE(unresolved);
  EXPECT_EQ(unresolved.error().message.rfind("Failed to resolve app data dir: ", 0), 0u);
  // A data folder that is a file cannot hold the scans folder.
  const auto blocked = save_rx_scan(write_file("not-a-folder", "x"), "R", real.string(), test::kPinnedNow);
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().message.rfind("Failed to create rx_scans directory: ", 0), 0u);
}

TEST_F(RxScans, TheCommandNeedsASessionAndPrescriptionOrTillRights) {
  const auto source = write_file("scan.pdf", kPdf);
  const std::string body = R"({"reference":"RX 7","sourcePath":)" + quoted(source.string()) + "}";
  EXPECT_EQ(call_text("save_rx_scan", body), "ERR: Authentication required");
  const auto clerk = sign_in("Walid", "cashier");
  set_override(clerk.id, "checkout", false);
  EXPECT_EQ(call_text("save_rx_scan", body), "ERR: Permission denied");
  EXPECT_EQ(stored_count(), 0u);
  sign_in("Karim", "cashier");
  EXPECT_EQ(call_text("save_rx_scan", body), R"("rx_scans/RX7_1772359200.pdf")");
  EXPECT_EQ(call_text("save_rx_scan", R"({"reference":"RX 7","sourcePath":"/tmp/x.exe"})"),
            "ERR: Only PNG, JPG, JPEG, and PDF files are allowed");
}

}  // namespace
}  // namespace pos::pharmacy
