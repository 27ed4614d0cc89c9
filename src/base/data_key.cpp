#include "base/data_key.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/crypto_text.hpp"

namespace pos {
namespace {

std::string errno_text() { return std::strerror(errno); }

Result<DataKey> read_key_file(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return fail("Cannot read the data key: " + errno_text());
  DataKey key{};
  std::uint8_t extra = 0;
  const ssize_t got = ::read(fd, key.data(), key.size());
  const ssize_t more = got == static_cast<ssize_t>(key.size()) ? ::read(fd, &extra, 1) : 0;
  ::close(fd);
  if (got != static_cast<ssize_t>(key.size()) || more != 0) return fail("The data key file is damaged");
  return key;
}

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

Result<DataKey> load_or_create_data_key(const std::filesystem::path& data_dir) {
  if (data_dir.empty()) return fail("The data folder is not known, so the data key cannot be read");
  const auto file = data_dir / kDataKeyFileName;
  if (::access(file.c_str(), F_OK) == 0) return read_key_file(file);

  // Written whole under a private name, then linked into place: a reader
  // never sees half a key, and of two makers racing only one link succeeds.
  DataKey key{};
  random_bytes(key);
  const auto temp = data_dir / (std::string(kDataKeyFileName) + "." + random_hex_token(8) + ".tmp");
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return fail("Cannot make the data key: " + errno_text());
  const bool written = write_all(fd, key) && ::fsync(fd) == 0;
  ::close(fd);
  if (!written) {
    ::unlink(temp.c_str());
    return fail("Cannot make the data key: " + errno_text());
  }
  const int linked = ::link(temp.c_str(), file.c_str());
  const int link_errno = errno;
  ::unlink(temp.c_str());
  if (linked == 0) return key;
  if (link_errno == EEXIST) return read_key_file(file);
  return fail(std::string("Cannot make the data key: ") + std::strerror(link_errno));
}

DataKey derive_data_subkey(const DataKey& key, std::string_view info) {
  DataKey out{};
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr);
  std::size_t length = out.size();
  const bool ok = ctx != nullptr && EVP_PKEY_derive_init(ctx) > 0 &&
                  EVP_PKEY_CTX_set_hkdf_md(ctx, EVP_sha256()) > 0 &&
                  EVP_PKEY_CTX_set1_hkdf_key(ctx, key.data(), static_cast<int>(key.size())) > 0 &&
                  EVP_PKEY_CTX_add1_hkdf_info(ctx, reinterpret_cast<const unsigned char*>(info.data()),
                                              static_cast<int>(info.size())) > 0 &&
                  EVP_PKEY_derive(ctx, out.data(), &length) > 0 && length == out.size();
  EVP_PKEY_CTX_free(ctx);
  // A library that cannot run HKDF cannot keep any derived secret; going on
  // with a zero key would be worse than stopping.
  if (!ok) std::abort();
  return out;
}

std::string hmac_sha256_hex(std::span<const std::uint8_t> key, std::string_view message) {
  std::array<std::uint8_t, 32> digest{};
  unsigned int length = 0;
  if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
           reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest.data(), &length) ==
          nullptr ||
      length != digest.size())
    std::abort();
  return lower_hex(digest);
}

}  // namespace pos
