#include "notifications/telegram_client.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "db/value_helpers.hpp"

namespace pos::notifications {
namespace {

TelegramError transport_error(HttpFailure failure) {
  TelegramError error;
  switch (failure) {
    case HttpFailure::TimedOut: error.message = "Telegram request timed out"; break;
    case HttpFailure::CouldNotConnect: error.message = "Could not connect to Telegram"; break;
    case HttpFailure::NotSent: error.message = "Telegram request could not be sent"; break;
    case HttpFailure::Other: error.message = "Telegram request failed"; break;
  }
  return error;
}

TelegramError invalid_response() { return TelegramError::with_message("Telegram returned an invalid response"); }

// A refusal: Telegram's fields copied from the envelope.
template <class Envelope>
TelegramError refusal(const Envelope& envelope, std::string_view method) {
  TelegramError error = TelegramError::with_message(std::string(method) + " failed");
  error.error_code = envelope.error_code;
  error.description = envelope.description;
  if (envelope.parameters) error.retry_after = envelope.parameters->retry_after;
  return error;
}

// Judges one reply: steps shared by every JSON call and upload.
TgResult<void> judge(const std::expected<HttpReply, HttpFailure>& reply, std::string_view method, bool keep_status,
                     bool not_modified_is_success = false) {
  if (!reply) return std::unexpected(transport_error(reply.error()));
  auto envelope = read_any_response(reply->body);
  if (!envelope) return std::unexpected(invalid_response());
  if (envelope->ok) return {};
  if (not_modified_is_success && envelope->description &&
      db::ascii_lower(*envelope->description).find("not modified") != std::string::npos)
    return {};
  TelegramError error = refusal(*envelope, method);
  if (keep_status) error.http_status = reply->status;
  return std::unexpected(std::move(error));
}

bool token_fits_in_path(std::string_view token) {
  return std::all_of(token.begin(), token.end(), [](unsigned char c) { return c > 0x20 && c < 0x7F && c != '/' && c != '?' && c != '#'; });
}

}  // namespace

std::string display_text(const TelegramError& error) {
  if (error.description) return *error.description;
  if (error.http_status) return error.message + " (HTTP " + std::to_string(*error.http_status) + ")";
  return error.message;
}

std::string telegram_error_text(const TelegramError& error) { return display_text(error); }

bool is_permanent_failure(const TelegramError& error) {
  auto listed = [](std::int64_t code) { return code == 400 || code == 401 || code == 403 || code == 404; };
  if (error.http_status && *error.http_status == 429) return false;
  if (error.error_code) {
    if (listed(*error.error_code)) return true;
    if (*error.error_code == 429) return false;
  }
  if (error.http_status && listed(*error.http_status)) return true;
  if (!error.description) return false;
  const std::string lower = db::ascii_lower(*error.description);
  static constexpr std::array<std::string_view, 7> kPermanent = {
      "blocked", "chat not found", "user is deactivated", "bot was kicked", "bot can't initiate", "invalid token",
      "unauthorized"};
  return std::any_of(kPermanent.begin(), kPermanent.end(),
                     [&](std::string_view needle) { return lower.find(needle) != std::string::npos; });
}

json::Value build_inline_keyboard(const InlineKeyboard& rows) {
  json::Array out_rows;
  out_rows.reserve(rows.size());
  for (const auto& row : rows) {
    json::Array out_row;
    out_row.reserve(row.size());
    for (const auto& button : row)
      out_row.push_back(json::Value::object({{"text", json::Value(button.label)}, {"callback_data", json::Value(button.data)}}));
    out_rows.emplace_back(std::move(out_row));
  }
  return json::Value::object({{"inline_keyboard", json::Value(std::move(out_rows))}});
}

std::string cut_message_text(std::string_view text) {
  constexpr std::size_t kLimit = 4096;
  constexpr std::size_t kKeep = 4093;
  std::size_t chars = 0;
  std::size_t cut_at = text.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (chars == kKeep) cut_at = i;
    ++chars;
    if (chars > kLimit) return std::string(text.substr(0, cut_at)) + "\xE2\x80\xA6";
  }
  return std::string(text);
}

TelegramClient::TelegramClient(HttpClient http, std::string base_url)
    : http_(std::move(http)), base_url_(std::move(base_url)) {
  while (!base_url_.empty() && base_url_.back() == '/') base_url_.pop_back();
}

std::string TelegramClient::method_url(std::string_view token, std::string_view method) const {
  std::string url = base_url_;
  url += "/bot";
  url += token;
  url += '/';
  url += method;
  return url;
}

TgResult<void> TelegramClient::send_message(std::string_view token, std::string_view chat_id, std::string_view text,
                                            std::optional<std::string_view> parse_mode,
                                            const std::optional<json::Value>& reply_markup,
                                            bool disable_web_page_preview) const {
  json::Object body;
  body.set("chat_id", json::Value(chat_id));
  body.set("text", json::Value(cut_message_text(text)));
  body.set("disable_web_page_preview", json::Value(disable_web_page_preview));
  if (parse_mode) body.set("parse_mode", json::Value(*parse_mode));
  if (reply_markup) body.set("reply_markup", *reply_markup);
  if (!token_fits_in_path(token)) return std::unexpected(transport_error(HttpFailure::Other));
  auto reply = http_.post_json(method_url(token, "sendMessage"), json::to_text(json::Value(std::move(body))));
  return judge(reply, "sendMessage", true);
}

TgResult<void> TelegramClient::send_text(std::string_view token, std::string_view chat_id, std::string_view text,
                                         std::optional<std::string_view> parse_mode,
                                         bool disable_web_page_preview) const {
  return send_message(token, chat_id, text, parse_mode, std::nullopt, disable_web_page_preview);
}

TgResult<void> TelegramClient::edit_message_text(std::string_view token, std::string_view chat_id,
                                                 std::int64_t message_id, std::string_view text,
                                                 std::optional<std::string_view> parse_mode,
                                                 const std::optional<json::Value>& reply_markup) const {
  json::Object body;
  body.set("chat_id", json::Value(chat_id));
  body.set("message_id", json::Value(message_id));
  body.set("text", json::Value(cut_message_text(text)));
  body.set("disable_web_page_preview", json::Value(true));
  if (parse_mode) body.set("parse_mode", json::Value(*parse_mode));
  if (reply_markup) body.set("reply_markup", *reply_markup);
  if (!token_fits_in_path(token)) return std::unexpected(transport_error(HttpFailure::Other));
  auto reply = http_.post_json(method_url(token, "editMessageText"), json::to_text(json::Value(std::move(body))));
  return judge(reply, "editMessageText", false, true);
}

TgResult<void> TelegramClient::answer_callback_query(std::string_view token, std::string_view callback_query_id,
                                                     std::optional<std::string_view> text) const {
  json::Object body;
  body.set("callback_query_id", json::Value(callback_query_id));
  if (text) body.set("text", json::Value(*text));
  if (!token_fits_in_path(token)) return std::unexpected(transport_error(HttpFailure::Other));
  auto reply = http_.post_json(method_url(token, "answerCallbackQuery"), json::to_text(json::Value(std::move(body))));
  return judge(reply, "answerCallbackQuery", false);
}

TgResult<void> TelegramClient::bot_api_post(std::string_view token, std::string_view method,
                                            const json::Value& body) const {
  if (!token_fits_in_path(token)) return std::unexpected(transport_error(HttpFailure::Other));
  auto reply = http_.post_json(method_url(token, method), json::to_text(body));
  return judge(reply, method, false);
}

namespace {
TgResult<void> upload(const TelegramClient& client, std::string_view token, std::string_view method,
                      std::string_view field, std::string_view content_type, std::string_view chat_id,
                      std::string bytes, std::string_view file_name, std::string_view caption) {
  if (!token_fits_in_path(token)) return std::unexpected(transport_error(HttpFailure::Other));
  std::vector<FormPart> parts;
  parts.push_back({"chat_id", std::string(chat_id), {}, {}});
  parts.push_back({"caption", std::string(caption), {}, {}});
  parts.push_back({std::string(field), std::move(bytes), std::string(file_name), std::string(content_type)});
  auto reply = notifications_http_client().post_form(client.method_url(token, method), parts);
  return judge(reply, method, true);
}
}  // namespace

TgResult<void> TelegramClient::send_photo(std::string_view token, std::string_view chat_id, std::string bytes,
                                          std::string_view file_name, std::string_view caption) const {
  return upload(*this, token, "sendPhoto", "photo", "image/png", chat_id, std::move(bytes), file_name, caption);
}

TgResult<void> TelegramClient::send_document(std::string_view token, std::string_view chat_id, std::string bytes,
                                             std::string_view file_name, std::string_view caption) const {
  return upload(*this, token, "sendDocument", "document", "application/pdf", chat_id, std::move(bytes), file_name,
                caption);
}

TgResult<BotInfo> TelegramClient::get_me(std::string_view token) const {
  if (!is_valid_bot_token(token)) {
    TelegramError error = TelegramError::with_message("Invalid token format");
    error.error_code = 401;
    error.description = "Token must be in the form 1234567890:ABCDEF...";
    return std::unexpected(std::move(error));
  }
  auto reply = http_.get(method_url(db::trim_unicode(token), "getMe"));
  if (!reply) return std::unexpected(transport_error(reply.error()));
  auto envelope = read_bot_info_response(reply->body);
  if (!envelope) return std::unexpected(invalid_response());
  if (!envelope->ok) {
    return std::unexpected(refusal(*envelope, "getMe"));
  }
  if (!envelope->result) return std::unexpected(TelegramError::with_message("missing result"));
  return *envelope->result;
}

TgResult<json::Value> TelegramClient::get_updates(std::string_view token, const json::Value& body) const {
  if (!token_fits_in_path(token)) return std::unexpected(transport_error(HttpFailure::Other));
  auto reply = http_.post_json(method_url(token, "getUpdates"), json::to_text(body));
  if (!reply) return std::unexpected(transport_error(reply.error()));
  auto envelope = read_any_response(reply->body);
  if (!envelope) return std::unexpected(invalid_response());
  if (!envelope->ok) {
    return std::unexpected(refusal(*envelope, "getUpdates"));
  }
  return envelope->result.value_or(json::Value(json::Array{}));
}

bool is_valid_bot_token(std::string_view token) {
  token = db::trim_unicode(token);
  if (token.size() < 30 || token.size() > 80) return false;
  const auto colon = token.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  const auto id = token.substr(0, colon);
  if (!std::all_of(id.begin(), id.end(), [](unsigned char c) { return c >= '0' && c <= '9'; })) return false;
  const auto secret = token.substr(colon + 1);
  if (secret.size() < 30) return false;
  return std::all_of(secret.begin(), secret.end(), [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

bool is_acceptable_api_base_url(std::string_view url) {
  auto host_of = [](std::string_view rest) {
    auto end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    if (authority.find('@') != std::string_view::npos) return std::string_view();  // no credentials in the address
    if (authority.starts_with("[")) return authority.substr(0, authority.find(']') + 1);
    return authority.substr(0, authority.find(':'));
  };
  auto clean = [](std::string_view rest) {
    return std::all_of(rest.begin(), rest.end(), [](unsigned char c) { return c > 0x20 && c < 0x7F; }) &&
           rest.find_first_of("?#") == std::string_view::npos;
  };
  if (url.starts_with("https://")) {
    auto rest = url.substr(8);
    return clean(rest) && !host_of(rest).empty();
  }
  if (url.starts_with("http://")) {
    auto rest = url.substr(7);
    const auto host = host_of(rest);
    return clean(rest) && (host == "127.0.0.1" || host == "localhost" || host == "[::1]");
  }
  return false;
}

}  // namespace pos::notifications
