// A stand-in for the public product databases and photo hosts: a plain HTTP/1.1
// server on 127.0.0.1 that answers canned replies by path, can hold back its
// reply head or body, and records every request it gets.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace pos::test {

class FakeHttpServer {
 public:
  struct Reply {
    int status = 200;
    std::string body{};
    std::optional<std::string> content_type = "application/json";
    std::vector<std::string> extra_headers{};  // "Name: value"
    // Without a stated length the body ends when the connection closes.
    bool state_length = true;
    // Overrides the stated length (a server that lies about it).
    std::optional<std::size_t> stated_length{};
    std::chrono::milliseconds head_delay{0};
    std::chrono::milliseconds body_delay{0};
  };

  struct Request {
    std::string target;  // path and query as sent
    std::string path;
    std::map<std::string, std::string> headers;  // names in lower case
  };

  FakeHttpServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 64);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
  }

  ~FakeHttpServer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    acceptor_.join();
    std::vector<std::thread> workers;
    {
      std::lock_guard lock(mutex_);
      workers.swap(workers_);
    }
    for (auto& worker : workers) worker.join();
  }

  FakeHttpServer(const FakeHttpServer&) = delete;
  FakeHttpServer& operator=(const FakeHttpServer&) = delete;

  std::string url(const std::string& path = "") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  unsigned short port() const { return port_; }

  // Answers `reply` to every request whose target is exactly `path_or_target`,
  // else whose path (without its query) is; everything else gets 404.
  void route(const std::string& path_or_target, Reply reply) {
    std::lock_guard lock(mutex_);
    routes_[path_or_target] = std::move(reply);
  }

  std::vector<Request> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  // Requests whose path begins with `prefix`.
  std::size_t count(const std::string& prefix = "") const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(requests_.begin(), requests_.end(), [&](const Request& r) {
      return r.path.starts_with(prefix);
    }));
  }

 private:
  void accept_loop() {
    while (true) {
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      std::lock_guard lock(mutex_);
      if (stopping_) {
        ::close(client);
        return;
      }
      workers_.emplace_back([this, client] { serve(client); });
    }
  }

  // Waits unless the server is stopping; false when it is.
  bool pause(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex_);
    return !wake_.wait_for(lock, delay, [this] { return stopping_; });
  }

  static void send_all(int socket, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const auto n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }

  void serve(int client) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
      const auto n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) {
        ::close(client);
        return;
      }
      head.append(buffer, static_cast<std::size_t>(n));
    }
    Request request;
    const auto line_end = head.find("\r\n");
    const auto request_line = head.substr(0, line_end);
    const auto first_space = request_line.find(' ');
    request.target = request_line.substr(first_space + 1, request_line.rfind(' ') - first_space - 1);
    request.path = request.target.substr(0, request.target.find('?'));
    std::size_t at = line_end + 2;
    while (true) {
      const auto end = head.find("\r\n", at);
      if (end == at || end == std::string::npos) break;
      const auto line = head.substr(at, end - at);
      const auto colon = line.find(':');
      std::string name = line.substr(0, colon);
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
      request.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
      at = end + 2;
    }
    Reply reply;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
      auto found = routes_.find(request.target);
      if (found == routes_.end()) found = routes_.find(request.path);
      if (found != routes_.end()) reply = found->second;
      else reply = Reply{.status = 404, .body = "{\"status\":0}"};
    }
    if (pause(reply.head_delay)) {
      const char* reason = reply.status == 200 ? "OK" : reply.status == 404 ? "Not Found" : "Fake";
      std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason + "\r\nConnection: close\r\n";
      if (reply.content_type) out += "Content-Type: " + *reply.content_type + "\r\n";
      if (reply.state_length)
        out += "Content-Length: " + std::to_string(reply.stated_length.value_or(reply.body.size())) + "\r\n";
      for (const auto& header : reply.extra_headers) out += header + "\r\n";
      out += "\r\n";
      send_all(client, out);
      if (pause(reply.body_delay)) send_all(client, reply.body);
    }
    ::shutdown(client, SHUT_WR);
    ::close(client);
  }

  int listener_ = -1;
  unsigned short port_ = 0;
  std::thread acceptor_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
  std::map<std::string, Reply> routes_;
  std::vector<Request> requests_;
};

}  // namespace pos::test
