// The system's client of the Telegram Bot API. Every call is one POST to
// base + "/bot" + token + "/" + method, sent once, never retried; every
// failure becomes one TelegramError. The token stands only in the request
// path: no error text, log line or answer of this client holds the address.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "json/json.hpp"
#include "notifications/http_client.hpp"
#include "notifications/telegram_records.hpp"

namespace pos::notifications {

struct TelegramError {
  std::optional<std::int64_t> error_code;
  std::optional<std::int64_t> retry_after;
  std::string message;
  std::optional<std::string> description;
  std::optional<std::uint16_t> http_status;

  friend bool operator==(const TelegramError&, const TelegramError&) = default;

  // An error of the system's own, with only its message.
  static TelegramError with_message(std::string text) {
    TelegramError e;
    e.message = std::move(text);
    return e;
  }
};

// The description when there is one; else the message, with " (HTTP n)" when
// a status is known.
std::string display_text(const TelegramError& error);
// What a command shows for a failed call: the same rule.
std::string telegram_error_text(const TelegramError& error);

// True when sending the same message again cannot succeed.
bool is_permanent_failure(const TelegramError& error);

template <class T>
using TgResult = std::expected<T, TelegramError>;

struct InlineButton {
  std::string label;
  std::string data;
};
using InlineKeyboard = std::vector<std::vector<InlineButton>>;

// {"inline_keyboard": [[{"text": label, "callback_data": data}, ...], ...]}.
json::Value build_inline_keyboard(const InlineKeyboard& rows);

// The first 4093 characters and "…" when the text is longer than 4096
// characters (characters, not bytes).
std::string cut_message_text(std::string_view text);

inline constexpr std::string_view kDefaultTelegramApiBase = "https://api.telegram.org";

// One Bot API endpoint reached through one HTTP client. Cheap to copy.
class TelegramClient {
 public:
  TelegramClient(HttpClient http, std::string base_url = std::string(kDefaultTelegramApiBase));

  const HttpClient& http() const { return http_; }
  const std::string& base_url() const { return base_url_; }

  TgResult<void> send_message(std::string_view token, std::string_view chat_id, std::string_view text,
                              std::optional<std::string_view> parse_mode, const std::optional<json::Value>& reply_markup,
                              bool disable_web_page_preview) const;
  TgResult<void> send_text(std::string_view token, std::string_view chat_id, std::string_view text,
                           std::optional<std::string_view> parse_mode, bool disable_web_page_preview) const;
  TgResult<void> edit_message_text(std::string_view token, std::string_view chat_id, std::int64_t message_id,
                                   std::string_view text, std::optional<std::string_view> parse_mode,
                                   const std::optional<json::Value>& reply_markup) const;
  TgResult<void> answer_callback_query(std::string_view token, std::string_view callback_query_id,
                                       std::optional<std::string_view> text) const;
  TgResult<void> bot_api_post(std::string_view token, std::string_view method, const json::Value& body) const;

  // Uploads go through the shared upload client (notifications_http_client)
  // to this client's endpoint.
  TgResult<void> send_photo(std::string_view token, std::string_view chat_id, std::string bytes,
                            std::string_view file_name, std::string_view caption) const;
  TgResult<void> send_document(std::string_view token, std::string_view chat_id, std::string bytes,
                               std::string_view file_name, std::string_view caption) const;

  // getMe (a GET). A token of the wrong form fails at once, nothing sent.
  TgResult<BotInfo> get_me(std::string_view token) const;

  // getUpdates: the raw envelope, so the caller can read the updates one by
  // one (a failed call or refusal is a TelegramError).
  TgResult<json::Value> get_updates(std::string_view token, const json::Value& body) const;

  // The address of `method` for `token`. Internal; never logged.
  std::string method_url(std::string_view token, std::string_view method) const;

 private:
  HttpClient http_;
  std::string base_url_;
};

// The token form: after trimming, 30 to 80 bytes, digits, ":", then at least
// 30 of A-Z a-z 0-9 "-" "_".
bool is_valid_bot_token(std::string_view token);

// A Bot API address the settings may hold: https, or http to a loopback host
// (a local test endpoint). Nothing else reaches the client.
bool is_acceptable_api_base_url(std::string_view url);

}  // namespace pos::notifications
