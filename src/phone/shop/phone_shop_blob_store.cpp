#include "phone/shop/phone_shop_blob_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

#include "base/base64.hpp"
#include "accounts/security_helpers.hpp"
#include "base/crypto_text.hpp"
#include "base/log.hpp"
#include "db/statement.hpp"
#include "phone/shop/phone_shop_blob_cipher.hpp"
#include "phone/shop/phone_shop_fields.hpp"
#include "phone/shop/phone_shop_lookups.hpp"

namespace pos::phone {
namespace {

bool is_ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The time in nanoseconds and a random 64-bit number, both in hex.
std::string unique_file_id(const ShopClock& clock) {
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(clock().time_since_epoch()).count();
  std::uint64_t random = 0;
  random_bytes(std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(&random), sizeof random));
  return fmt::format("{:x}{:x}", static_cast<std::uint64_t>(nanos), random);
}

// A new file readable by its owner only; an existing name or a link there is
// refused rather than followed.
Result<void> write_new_file(const std::filesystem::path& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return fail(std::string("write failed: ") + std::strerror(errno), ErrorKind::Io);
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::string reason = std::strerror(errno);
      ::close(fd);
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
      return fail("write failed: " + reason, ErrorKind::Io);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) {
    std::string reason = std::strerror(errno);
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return fail("write failed: " + reason, ErrorKind::Io);
  }
  return {};
}

Result<std::string> read_whole_file(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(std::string("read failed: ") + std::strerror(errno), ErrorKind::Io);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    std::string reason = std::strerror(errno);
    ::close(fd);
    return fail("read failed: " + reason, ErrorKind::Io);
  }
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      std::string reason = std::strerror(errno);
      ::close(fd);
      return fail("read failed: " + reason, ErrorKind::Io);
    }
    if (n == 0) break;  // the file shrank while it was read
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(done);
  return bytes;
}

void record_blob_meta(db::Database& db, const ShopClock& clock, const ShopUser& user, std::string_view kind,
                      std::string_view path, std::size_t size, std::string_view digest) {
  auto inserted = [&]() -> Result<void> {
    auto guard = TRY(db.conn());
    TRY(db::conn_execute(*guard,
                         "INSERT OR IGNORE INTO phone_shop_blob_meta (id,kind,path,byte_size,sha256,created_at,"
                         "created_by_id,created_by_name) VALUES (?1,?2,?3,?4,?5,?6,?7,?8)",
                         {new_phone_shop_id("psb"), kind, path, static_cast<std::int64_t>(size), digest,
                          phone_shop_now_rfc3339(clock()), std::to_string(user.id), user.name}));
    return {};
  }();
  if (!inserted) {
    // The file is stored and answered; without its row it is only missed by
    // the reuse of equal content.
    log::target("phone_shop::blob_store")
        ->warn("metadata of stored file {} not recorded: {}", path, inserted.error().message);
  }
}

}  // namespace

std::string keep_kind_chars(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (is_ascii_alnum(c) || c == '_') out.push_back(c);
  }
  return out;
}

std::string keep_extension_chars(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (out.size() == 8) break;
    if (is_ascii_alnum(c)) out.push_back(c);
  }
  return out;
}

bool is_allowed_blob_kind(std::string_view kind) {
  static constexpr std::array<std::string_view, 9> kExact = {"cin",       "rma",       "device",
                                                             "signature", "prephoto",  "postphoto",
                                                             "itemphoto", "pickupsignature", "variancesignature"};
  static constexpr std::array<std::string_view, 4> kPrefixes = {"contract", "repair", "intake", "loaner"};
  for (std::string_view exact : kExact) {
    if (kind == exact) return true;
  }
  for (std::string_view prefix : kPrefixes) {
    if (kind.starts_with(prefix)) return true;
  }
  return false;
}

Result<std::filesystem::path> phoneshop_pii_dir(const std::filesystem::path& data_dir) {
  if (data_dir.empty()) return fail("pii dir check failed: the data folder is not known", ErrorKind::Io);
  std::filesystem::path dir = data_dir / kPiiDirName;
  std::error_code ec;
  if (!std::filesystem::exists(dir, ec)) {
    std::filesystem::create_directories(dir, ec);
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
  }
  return dir;
}

namespace {

struct CleanName {
  std::string kind;
  std::string extension;
};

Result<CleanName> clean_names(std::string_view raw_kind, const std::optional<std::string>& raw_extension) {
  CleanName name{keep_kind_chars(raw_kind), raw_extension ? keep_extension_chars(*raw_extension) : std::string()};
  if (name.kind.empty()) return fail("kind required", ErrorKind::InvalidInput);
  if (!is_allowed_blob_kind(name.kind)) {
    return fail("blob kind '" + name.kind + "' is not allowed for phone-shop storage", ErrorKind::InvalidInput);
  }
  if (name.extension.empty()) name.extension = "bin";
  if (!is_allowed_blob_extension(name.extension)) {
    return fail("blob extension '" + name.extension + "' is not allowed", ErrorKind::InvalidInput);
  }
  return name;
}

Result<std::string> store_content(db::Database& db, const std::filesystem::path& data_dir, const ShopClock& clock,
                                  const ShopUser& user, const CleanName& name, std::string_view content);

}  // namespace

Result<std::string> save_phone_shop_blob(db::Database& db, const std::filesystem::path& data_dir,
                                         const ShopClock& clock, const ShopUser& user, const BlobSaveRequest& request) {
  const CleanName name = TRY(clean_names(request.kind, request.extension));
  std::string_view encoded = request.base64_data;
  if (auto comma = encoded.find(','); comma != std::string_view::npos) encoded.remove_prefix(comma + 1);
  auto decoded = base64_decode_strict(encoded);
  if (!decoded) return fail("invalid base64: " + decoded.error().message, ErrorKind::InvalidInput);
  return store_content(db, data_dir, clock, user, name, *decoded);
}

Result<std::string> save_phone_shop_blob_content(db::Database& db, const std::filesystem::path& data_dir,
                                                 const ShopClock& clock, const ShopUser& user, std::string_view kind,
                                                 const std::optional<std::string>& extension,
                                                 std::string_view content) {
  return store_content(db, data_dir, clock, user, TRY(clean_names(kind, extension)), content);
}

namespace {

bool sealed_file_holds(db::Database& db, const std::filesystem::path& data_dir, const std::filesystem::path& file,
                       std::string_view digest) {
  auto sealed = read_whole_file(file);
  if (!sealed) return false;
  auto key = load_blob_seal_key(data_dir);
  if (!key) return false;
  auto content = open_pii_blob_with_fallback(*key, *sealed, [&db]() -> Result<BlobKey> {
    auto guard = TRY(db.conn());
    return machine_bound_pii_key(*guard);
  });
  return content && sha256_hex(*content) == digest;
}

Result<std::string> store_content(db::Database& db, const std::filesystem::path& data_dir, const ShopClock& clock,
                                  const ShopUser& user, const CleanName& name, std::string_view content) {
  const std::string& kind = name.kind;
  const std::string& extension = name.extension;
  if (content.size() > kMaxBlobBytes) return fail("blob > 8 MB", ErrorKind::InvalidInput);
  const std::string digest = sha256_hex(content);

  const std::filesystem::path dir = TRY(phoneshop_pii_dir(data_dir));
  const std::filesystem::path target = dir / fmt::format("{}_{}.{}.enc", kind, unique_file_id(clock), extension);

  std::optional<std::string> earlier;
  {
    auto guard = db.conn();
    if (guard) {
      auto found = select_phone_shop_blob_path_by_sha256(**guard, digest);
      if (found) earlier = std::move(*found);
    }
  }
  bool stored = false;
  if (earlier) {
    auto inside = TRY(accounts::ensure_inside_pii_dir(dir, *earlier));
    // The earlier file is shared only while it still opens to this content;
    // a damaged one must not become the new reference's content too.
    if (inside && sealed_file_holds(db, data_dir, *inside, digest)) {
      // The same sealed bytes under a name of this reference's own, so that
      // deleting one reference never takes the content from another.
      std::error_code ec;
      std::filesystem::create_hard_link(*inside, target, ec);
      stored = !ec;
    }
  }
  if (!stored) {
    const BlobKey key = TRY([&]() -> Result<BlobKey> {
      auto loaded = load_blob_seal_key(data_dir);
      if (!loaded) return fail("encryption failed: " + loaded.error().message, ErrorKind::Io);
      return *loaded;
    }());
    const std::string sealed = TRY(seal_pii_blob(key, content));
    TRY(write_new_file(target, sealed));
  }
  const std::string reference = target.string();
  record_blob_meta(db, clock, user, kind, reference, content.size(), digest);
  return reference;
}

}  // namespace

Result<std::string> load_phone_shop_blob(db::Database& db, const std::filesystem::path& data_dir,
                                         std::string_view reference) {
  const std::filesystem::path dir = TRY(phoneshop_pii_dir(data_dir));
  auto inside = TRY(accounts::ensure_inside_pii_dir(dir, std::filesystem::path(reference)));
  if (!inside) return fail("read failed: file not found", ErrorKind::NotFound);
  const std::string sealed = TRY(read_whole_file(*inside));
  auto key = load_blob_seal_key(data_dir);
  if (!key) return fail("decryption failed: " + key.error().message, ErrorKind::Io);
  return open_pii_blob_with_fallback(*key, sealed, [&db]() -> Result<BlobKey> {
    auto guard = TRY(db.conn());
    return machine_bound_pii_key(*guard);
  });
}

Result<std::string> load_phone_shop_blob_base64(db::Database& db, const std::filesystem::path& data_dir,
                                                std::string_view reference) {
  return base64_encode(TRY(load_phone_shop_blob(db, data_dir, reference)));
}

Result<void> delete_phone_shop_blob(db::Database& db, const std::filesystem::path& data_dir,
                                    std::string_view reference) {
  const std::filesystem::path dir = TRY(phoneshop_pii_dir(data_dir));
  auto inside = TRY(accounts::ensure_inside_pii_dir(dir, std::filesystem::path(reference)));
  if (inside) {
    std::error_code ec;
    std::filesystem::remove(*inside, ec);
    if (ec) return fail("delete failed: " + ec.message(), ErrorKind::Io);
  }
  auto guard = db.conn();
  if (guard) {
    auto removed = db::conn_execute(**guard, "DELETE FROM phone_shop_blob_meta WHERE path=?1", {reference});
    (void)removed;
  }
  return {};
}

}  // namespace pos::phone
