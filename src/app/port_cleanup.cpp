#include "app/port_cleanup.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "base/log.hpp"

namespace pos::app {
namespace fs = std::filesystem;
namespace {

auto logger() { return log::target("app_lib"); }

// The socket inodes of /proc/net/tcp{,6} rows whose local port is `port`.
std::set<std::string> socket_inodes(std::uint16_t port) {
  std::set<std::string> inodes;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // heading
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
      if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode)) {
        continue;
      }
      auto port_of = [](const std::string& address) -> int {
        auto colon = address.rfind(':');
        if (colon == std::string::npos) return -1;
        int value = 0;
        auto [ptr, ec] = std::from_chars(address.data() + colon + 1, address.data() + address.size(), value, 16);
        return ec == std::errc() ? value : -1;
      };
      // Only sockets bound to the port hold it; a client connected to that
      // port elsewhere (another copy working as a terminal) is left alone.
      (void)remote;
      if (port_of(local) == port && inode != "0") inodes.insert(inode);
    }
  }
  return inodes;
}

}  // namespace

bool port_is_bindable(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return bound;
}

std::vector<pid_t> tcp_port_holders(std::uint16_t port) {
  std::vector<pid_t> holders;
  const auto inodes = socket_inodes(port);
  if (inodes.empty()) return holders;
  std::error_code ec;
  for (fs::directory_iterator proc("/proc", ec), end; !ec && proc != end; proc.increment(ec)) {
    const std::string name = proc->path().filename().string();
    pid_t pid = 0;
    auto [ptr, parse_ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (parse_ec != std::errc() || ptr != name.data() + name.size()) continue;
    std::error_code fd_ec;
    for (fs::directory_iterator fds(proc->path() / "fd", fd_ec), fd_end; !fd_ec && fds != fd_end;
         fds.increment(fd_ec)) {
      std::error_code link_ec;
      const std::string target = fs::read_symlink(fds->path(), link_ec).string();
      if (link_ec || !target.starts_with("socket:[")) continue;
      if (inodes.contains(target.substr(8, target.size() - 9))) {
        if (std::find(holders.begin(), holders.end(), pid) == holders.end()) holders.push_back(pid);
        break;
      }
    }
  }
  return holders;
}

std::string process_executable(pid_t pid) {
  std::error_code ec;
  auto target = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
  return ec ? std::string() : target.string();
}

void free_port(std::uint16_t port, const PortCleanupTiming& timing) {
  const pid_t own = ::getpid();
  const std::string own_exe = process_executable(own);
  if (port_is_bindable(port)) {
    logger()->info("Port {} is already free", port);
    return;
  }
  logger()->warn("Port {} is NOT bindable — looking for holder process", port);
  for (int round = 1; round <= timing.rounds; ++round) {
    std::vector<pid_t> ours;
    bool foreign = false;
    for (pid_t pid : tcp_port_holders(port)) {
      if (pid == own) continue;
      const std::string exe = process_executable(pid);
      if (own_exe.empty() || exe != own_exe) {
        logger()->warn("Port {} held by PID {} ({}), which is not an older Brantel — left running", port, pid,
                       exe.empty() ? "unknown program" : exe);
        foreign = true;
        continue;
      }
      ours.push_back(pid);
    }
    if (ours.empty() && foreign) break;  // nothing of ours to wait for
    if (ours.empty()) {
      logger()->info("No process holds port {} — waiting for OS to release", port);
    }
    for (pid_t pid : ours) {
      logger()->warn("Port {} held by PID {} (round {}) — killing", port, pid, round);
      // The first round asks it to stop; later rounds no longer ask.
      ::kill(pid, round == 1 ? SIGTERM : SIGKILL);
    }
    for (int k = 1; k <= timing.waits_per_round; ++k) {
      std::this_thread::sleep_for(timing.wait);
      if (port_is_bindable(port)) {
        logger()->info("Port {} is now free (after ~{}ms, round {})", port, k * timing.wait.count(), round);
        return;
      }
    }
    logger()->warn("Port {} still not bindable after round {}", port, round);
  }
  logger()->error("Port {} could not be freed after all attempts — binding will likely fail", port);
}

}  // namespace pos::app
