// Frees the fixed ports of the shop's local servers before they start. On
// Linux a holder is ended only when it is an older instance of this same
// program (the same executable file); any other process is left running and
// named in the log, and the server that needs the port reports its own bind
// failure.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

namespace pos::app {

struct PortCleanupTiming {
  int rounds = 3;
  int waits_per_round = 30;
  std::chrono::milliseconds wait = std::chrono::milliseconds(500);
};

// A new IPv4 TCP socket with SO_REUSEADDR binds 0.0.0.0:<port>.
bool port_is_bindable(std::uint16_t port);

// The processes with a TCP socket whose local or remote port is `port`, in
// the order found, each once.
std::vector<pid_t> tcp_port_holders(std::uint16_t port);

// The executable of a process, or empty when it cannot be read.
std::string process_executable(pid_t pid);

// Blocks until the port can be bound or the rounds are spent; never fails.
void free_port(std::uint16_t port, const PortCleanupTiming& timing = {});

}  // namespace pos::app
