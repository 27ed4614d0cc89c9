#include "shell/single_instance.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cerrno>
#include <cstring>
#include <thread>

#include "shell/shell_file.hpp"

namespace pos::shell {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

Result<std::unique_ptr<InstanceLock>> InstanceLock::try_acquire(const std::filesystem::path& data_folder) {
  const auto path = data_folder / kInstanceLockName;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return fail("Cannot open " + path.string() + ": " + std::strerror(errno), ErrorKind::Io);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return std::unique_ptr<InstanceLock>();
    return fail("Cannot lock " + path.string() + ": " + std::strerror(error), ErrorKind::Io);
  }
  return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
}

bool notify_first_instance(const std::filesystem::path& data_folder, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  std::optional<ShellAddress> address;
  while (!(address = read_shell_file(data_folder)) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!address) return false;
  try {
    net::io_context io;
    beast::tcp_stream stream(io);
    stream.expires_after(std::chrono::seconds(5));
    stream.connect(net::ip::tcp::endpoint(net::ip::make_address_v4("127.0.0.1"), address->port));
    http::request<http::string_body> request{http::verb::post, "/instance/second-start", 11};
    request.set(http::field::host, "127.0.0.1:" + std::to_string(address->port));
    request.set(http::field::authorization, "Bearer " + address->token);
    request.prepare_payload();
    http::write(stream, request);
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(stream, buffer, response);
    return response.result_int() < 300;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace pos::shell
