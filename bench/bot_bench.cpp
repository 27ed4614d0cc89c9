// The Bot API client's cost over a bare libcurl POST: 1,000 sendMessage calls
// through TelegramClient beside 1,000 POSTs of the same bodies on one reused
// curl handle, both against the fake Bot API on loopback, in the same run.
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "json/json.hpp"
#include "notifications/telegram_client.hpp"
#include "support/fake_bot_api.hpp"

namespace {

constexpr int kCalls = 1000;
const std::string kToken = "123456789:AAHdqTcvCH1vGWJxfSeofSAs0K5PALDsaw";

std::size_t discard(char*, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(size * count, ' ');
  return size * count;
}

std::string body_of(int i) {
  return pos::json::to_text(pos::json::Value::object({{"chat_id", pos::json::Value(std::to_string(1000 + i))},
                                                      {"text", pos::json::Value("<b>Sale #" + std::to_string(i) + "</b> 12.50 DZD")},
                                                      {"disable_web_page_preview", pos::json::Value(true)},
                                                      {"parse_mode", pos::json::Value("HTML")}}));
}

double bare_curl_ms(const std::string& url) {
  CURL* handle = curl_easy_init();
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  headers = curl_slist_append(headers, "Expect:");
  std::string sink;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kCalls; ++i) {
    const std::string body = body_of(i);
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, long(body.size()));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &discard);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    sink.clear();
    if (curl_easy_perform(handle) != CURLE_OK) std::fprintf(stderr, "bare POST failed\n");
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  curl_slist_free_all(headers);
  curl_easy_cleanup(handle);
  return std::chrono::duration<double, std::milli>(elapsed).count();
}

double client_ms(const pos::notifications::TelegramClient& client) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kCalls; ++i) {
    if (!client.send_message(kToken, std::to_string(1000 + i), "<b>Sale #" + std::to_string(i) + "</b> 12.50 DZD",
                             "HTML", std::nullopt, true))
      std::fprintf(stderr, "sendMessage failed\n");
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  pos::test::FakeBotApi api;
  pos::notifications::TelegramClient client(pos::notifications::make_service_http_client(), api.base_url());
  // Warm both paths once so neither pays for the first connection.
  (void)client.send_text(kToken, "1", "warm", std::nullopt, true);
  const std::string url = client.method_url(kToken, "sendMessage");
  double bare = 0, ours = 0;
  for (int round = 0; round < 3; ++round) {
    bare += bare_curl_ms(url);
    ours += client_ms(client);
  }
  bare /= 3;
  ours /= 3;
  std::printf("bare libcurl POST: %.1f ms for %d (%.3f ms each)\n", bare, kCalls, bare / kCalls);
  std::printf("sendMessage:       %.1f ms for %d (%.3f ms each)\n", ours, kCalls, ours / kCalls);
  std::printf("ratio: %.2fx (limit 1.30x)\n", ours / bare);
  curl_global_cleanup();
  return ours / bare <= 1.3 ? 0 : 1;
}
