// The sealed store of personal-data files (identity cards, signatures, device
// photos): one sealed file per reference in "phoneshop_pii" of the data
// folder, a metadata row per reference, answers as plain texts. Stored
// references open only through `load_phone_shop_blob`: the PDF and signing
// readers call it too.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "phone/shop/phone_shop_conventions.hpp"

namespace pos::phone {

inline constexpr std::size_t kMaxBlobBytes = 8 * 1024 * 1024;
inline constexpr const char* kPiiDirName = "phoneshop_pii";

// ASCII letters, digits and "_" of the text, in order.
std::string keep_kind_chars(std::string_view text);
// The first 8 ASCII letters or digits of the text.
std::string keep_extension_chars(std::string_view text);
// Exactly cin, rma, device, signature, prephoto, postphoto, itemphoto,
// pickupsignature, variancesignature; or beginning with contract, repair,
// intake or loaner (case counts).
bool is_allowed_blob_kind(std::string_view kind);

// `data_dir`/phoneshop_pii, made (0700) when missing.
Result<std::filesystem::path> phoneshop_pii_dir(const std::filesystem::path& data_dir);

struct BlobSaveRequest {
  std::string kind;
  std::string base64_data;  // a data URL is read after its first comma
  std::optional<std::string> extension;
};

// Seals the content into a new file and answers its reference (the path). A
// content stored before gets its own reference too: a hard link to the sealed
// file, or a sealed copy when linking fails.
Result<std::string> save_phone_shop_blob(db::Database& db, const std::filesystem::path& data_dir,
                                         const ShopClock& clock, const ShopUser& user, const BlobSaveRequest& request);
// The same for content already decoded (the window sends base64).
Result<std::string> save_phone_shop_blob_content(db::Database& db, const std::filesystem::path& data_dir,
                                                 const ShopClock& clock, const ShopUser& user, std::string_view kind,
                                                 const std::optional<std::string>& extension,
                                                 std::string_view content);
// The content of a stored reference.
Result<std::string> load_phone_shop_blob(db::Database& db, const std::filesystem::path& data_dir,
                                         std::string_view reference);
// The content as base64 text, the form the window receives.
Result<std::string> load_phone_shop_blob_base64(db::Database& db, const std::filesystem::path& data_dir,
                                                std::string_view reference);
// Removes one reference and its metadata row; the content goes with its last
// reference. A reference already gone is no failure.
Result<void> delete_phone_shop_blob(db::Database& db, const std::filesystem::path& data_dir,
                                    std::string_view reference);

}  // namespace pos::phone
