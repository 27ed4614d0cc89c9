#include "notifications/http_client.hpp"

#include <curl/curl.h>

#include <mutex>

namespace pos::notifications {

struct HttpClient::Pool {
  HttpSettings settings;
  std::mutex mutex;
  std::vector<CURL*> idle;

  explicit Pool(HttpSettings s) : settings(std::move(s)) {}
  ~Pool() {
    for (CURL* handle : idle) curl_easy_cleanup(handle);
  }

  CURL* take() {
    {
      std::lock_guard lock(mutex);
      if (!idle.empty()) {
        CURL* handle = idle.back();
        idle.pop_back();
        return handle;
      }
    }
    return curl_easy_init();
  }
  void give_back(CURL* handle) {
    std::lock_guard lock(mutex);
    idle.push_back(handle);
  }
};

namespace {

struct GlobalInit {
  GlobalInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

std::size_t collect_body(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

HttpFailure failure_of(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return HttpFailure::TimedOut;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_SSL_CONNECT_ERROR: return HttpFailure::CouldNotConnect;
    case CURLE_SEND_ERROR:
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: return HttpFailure::NotSent;
    default: return HttpFailure::Other;
  }
}

// One exchange on a pooled handle. `prepare` sets the method and body.
template <class Prepare>
std::expected<HttpReply, HttpFailure> perform(HttpClient::Pool& pool, const std::string& url, Prepare&& prepare) {
  static GlobalInit init;
  CURL* handle = pool.take();
  if (handle == nullptr) return std::unexpected(HttpFailure::Other);
  curl_easy_reset(handle);
  const HttpSettings& s = pool.settings;
  std::string body;
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  if (!s.user_agent.empty()) curl_easy_setopt(handle, CURLOPT_USERAGENT, s.user_agent.c_str());
  if (s.connect_timeout.count() > 0) curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, long(s.connect_timeout.count()));
  if (s.total_timeout.count() > 0) curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, long(s.total_timeout.count()));
  curl_easy_setopt(handle, CURLOPT_MAXAGE_CONN, long(s.idle_time.count()));
  curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &collect_body);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
  auto cleanup = prepare(handle);
  const CURLcode code = curl_easy_perform(handle);
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  // The handle keeps the address (and so the token) until it is reset.
  curl_easy_setopt(handle, CURLOPT_URL, "");
  cleanup();
  pool.give_back(handle);
  if (code != CURLE_OK) return std::unexpected(failure_of(code));
  return HttpReply{static_cast<std::uint16_t>(status), std::move(body)};
}

}  // namespace

HttpClient::HttpClient(HttpSettings settings) : pool_(std::make_shared<Pool>(std::move(settings))) {}

const HttpSettings& HttpClient::settings() const { return pool_->settings; }

std::expected<HttpReply, HttpFailure> HttpClient::post_json(const std::string& url, std::string_view body) const {
  return perform(*pool_, url, [&](CURL* handle) {
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    return [headers] { curl_slist_free_all(headers); };
  });
}

std::expected<HttpReply, HttpFailure> HttpClient::post_form(const std::string& url,
                                                           const std::vector<FormPart>& parts) const {
  return perform(*pool_, url, [&](CURL* handle) {
    curl_mime* mime = curl_mime_init(handle);
    for (const FormPart& part : parts) {
      curl_mimepart* p = curl_mime_addpart(mime);
      curl_mime_name(p, part.name.c_str());
      curl_mime_data(p, part.data.data(), part.data.size());
      if (!part.file_name.empty()) curl_mime_filename(p, part.file_name.c_str());
      if (!part.content_type.empty()) curl_mime_type(p, part.content_type.c_str());
    }
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_MIMEPOST, mime);
    return [mime, headers] {
      curl_mime_free(mime);
      curl_slist_free_all(headers);
    };
  });
}

std::expected<HttpReply, HttpFailure> HttpClient::get(const std::string& url) const {
  return perform(*pool_, url, [&](CURL* handle) {
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    return [] {};
  });
}

HttpClient make_service_http_client() {
  return HttpClient(HttpSettings{std::string(kNotificationsUserAgent), std::chrono::seconds(8),
                                 std::chrono::seconds(15), std::chrono::seconds(60)});
}

HttpClient notifications_http_client() {
  static const HttpClient client(HttpSettings{std::string(kNotificationsUserAgent), std::chrono::seconds(30),
                                              std::chrono::seconds(120), std::chrono::seconds(60)});
  return client;
}

}  // namespace pos::notifications
