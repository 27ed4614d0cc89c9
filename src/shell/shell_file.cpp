#include "shell/shell_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "json/json.hpp"
#include "json/writer.hpp"

namespace pos::shell {

Result<void> write_shell_file(const std::filesystem::path& data_folder, const ShellAddress& address) {
  std::string text = "{\"port\":" + std::to_string(address.port) + ",\"token\":";
  json::write_string(text, address.token);
  text += "}";
  const auto target = data_folder / kShellFileName;
  const auto temporary = data_folder / (std::string(kShellFileName) + ".tmp");
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return fail("Cannot write " + temporary.string() + ": " + std::strerror(errno), ErrorKind::Io);
  ::fchmod(fd, 0600);  // whatever the umask says
  bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  written = (::fsync(fd) == 0) && written;
  ::close(fd);
  if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
    std::string reason = std::strerror(errno);
    ::unlink(temporary.c_str());
    return fail("Cannot write " + target.string() + ": " + reason, ErrorKind::Io);
  }
  return {};
}

std::optional<ShellAddress> read_shell_file(const std::filesystem::path& data_folder) {
  std::ifstream in(data_folder / kShellFileName, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  auto value = json::parse_json_value_text(text.str());
  if (!value) return std::nullopt;
  const json::Value* port = value->get("port");
  const json::Value* token = value->get("token");
  if (port == nullptr || token == nullptr || port->kind() != json::Value::Kind::UInt || !token->is_string()) {
    return std::nullopt;
  }
  if (port->as_uint() == 0 || port->as_uint() > 65535) return std::nullopt;
  return ShellAddress{static_cast<std::uint16_t>(port->as_uint()), token->as_string()};
}

void remove_shell_file(const std::filesystem::path& data_folder) {
  std::error_code ignored;
  std::filesystem::remove(data_folder / kShellFileName, ignored);
}

}  // namespace pos::shell
