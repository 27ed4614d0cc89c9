// Port clean-up that ends only older copies of this program, and the barcode
// forwarder that keeps going when it falls behind.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <thread>

#include "app/program_process.hpp"
#include "app/setup_step.hpp"

namespace pos::app {
namespace {

using namespace std::chrono_literals;

// A listening socket on a free port; the port number.
int listen_any(std::uint16_t& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(fd, 1);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return fd;
}

const PortCleanupTiming kQuick{3, 5, 20ms};

TEST(PortCleanup, EndsAnOlderCopyOfThisProgramThatHoldsThePort) {
  std::uint16_t port = 0;
  int fd = listen_any(port);
  pid_t child = ::fork();
  if (child == 0) {
    ::pause();  // same executable, holding the inherited socket
    ::_exit(0);
  }
  ::close(fd);
  ASSERT_FALSE(port_is_bindable(port));
  free_port(port, kQuick);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(port_is_bindable(port));
}

TEST(PortCleanup, LeavesAnUnrelatedProgramAndItsOwnProcessAlone) {
  std::uint16_t port = 0;
  int fd = listen_any(port);
  free_port(port, kQuick);  // held by this very process
  EXPECT_FALSE(port_is_bindable(port));
  ::close(fd);

  // Another program on a port: found, named, left running.
  pid_t other = 0;
  const std::string script =
      "import socket,time\ns=socket.socket()\ns.bind(('127.0.0.1',0))\ns.listen()\n"
      "open('/dev/stdout','w').write(str(s.getsockname()[1])+'\\n')\ntime.sleep(60)\n";
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  other = ::fork();
  if (other == 0) {
    ::dup2(pipe_fds[1], 1);
    ::execlp("python3", "python3", "-c", script.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  char buffer[16] = {};
  ASSERT_GT(::read(pipe_fds[0], buffer, sizeof buffer - 1), 0);
  ::close(pipe_fds[0]);
  const auto foreign_port = static_cast<std::uint16_t>(std::stoi(buffer));
  EXPECT_EQ(tcp_port_holders(foreign_port), std::vector<pid_t>{other});
  free_port(foreign_port, kQuick);
  EXPECT_EQ(::waitpid(other, nullptr, WNOHANG), 0) << "an unrelated program was ended";
  ::kill(other, SIGKILL);
  ::waitpid(other, nullptr, 0);
}

TEST(BarcodeForwarder, ForwardsInOrderAndGoesOnAfterFallingBehind) {
  BarcodeChannel channel;
  std::mutex mutex;
  std::vector<std::string> emitted;
  auto receiver = channel.subscribe();
  // 70 events before the forwarder runs: the oldest 6 are lost, the rest come.
  for (int i = 0; i < 70; ++i) channel.send({"scan", std::to_string(i), "dev", "CHECKOUT"});
  std::jthread forwarder(forward_barcode_events, receiver, [&](std::string_view name, std::string_view payload) {
    std::lock_guard lock(mutex);
    emitted.push_back(std::string(name) + " " + std::string(payload));
  });
  ASSERT_TRUE(test::eventually([&] {
    std::lock_guard lock(mutex);
    return emitted.size() == 64;
  }));
  channel.send({"scan", "after", "dev", "CHECKOUT"});
  ASSERT_TRUE(test::eventually([&] {
    std::lock_guard lock(mutex);
    return emitted.size() == 65;
  }));
  std::lock_guard lock(mutex);
  EXPECT_EQ(emitted.front(), R"(barcode-event {"kind":"scan","barcode":"6","device":"dev","mode":"CHECKOUT"})");
  EXPECT_EQ(emitted.back(), R"(barcode-event {"kind":"scan","barcode":"after","device":"dev","mode":"CHECKOUT"})");
}

TEST(SetupStep, FreesTheServerPortsOnlyInServerMode) {
  EXPECT_EQ(ports_to_free(false), (std::vector<std::uint16_t>{45456, 45457, 45458, 45462, 45459}));
  EXPECT_EQ(ports_to_free(true), (std::vector<std::uint16_t>{45456, 45457, 45458, 45462}));
}

}  // namespace
}  // namespace pos::app
