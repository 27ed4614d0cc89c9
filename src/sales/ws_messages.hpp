// What the scanner and terminal socket server sends: one message record,
// written compactly with absent fields left out, and the payload records it
// carries. Also the broadcast of the whole returns list after a change, and
// the server's listening socket.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "base/result.hpp"
#include "commands/command_context.hpp"
#include "json/json.hpp"
#include "sales/return_records.hpp"

namespace pos::sales {

struct WsProductBrief {
  std::string name;
  double price = 0;
  std::int32_t stock = 0;
  std::string category;
};
POS_RECORD(WsProductBrief, "WsProductBrief",
           field("name", &WsProductBrief::name, required),
           field("price", &WsProductBrief::price, required),
           field("stock", &WsProductBrief::stock, required),
           field("category", &WsProductBrief::category, required));

struct WsProductPayload {
  std::string barcode;
  std::string name;
  double price = 0;
  std::int32_t stock = 0;
  std::string category;
  std::optional<std::int64_t> supplier_id;
};
POS_RECORD(WsProductPayload, "WsProductPayload",
           field("barcode", &WsProductPayload::barcode, required),
           field("name", &WsProductPayload::name, required),
           field("price", &WsProductPayload::price, required),
           field("stock", &WsProductPayload::stock, required),
           field("category", &WsProductPayload::category, required),
           field("supplierId", &WsProductPayload::supplier_id, optional));

struct WsSupplierPayload {
  std::int64_t id = 0;
  std::string name;
  std::optional<std::string> phone;
  std::optional<std::string> email;
  std::optional<std::string> address;
  std::optional<std::string> notes;
};
POS_RECORD(WsSupplierPayload, "WsSupplierPayload",
           field("id", &WsSupplierPayload::id, required),
           field("name", &WsSupplierPayload::name, required),
           field("phone", &WsSupplierPayload::phone, optional),
           field("email", &WsSupplierPayload::email, optional),
           field("address", &WsSupplierPayload::address, optional),
           field("notes", &WsSupplierPayload::notes, optional));

// A return as the devices see it: reason and status in their upper-case form.
struct WsReturnPayload {
  std::int64_t id = 0;
  std::string product_barcode;
  std::string product_name;
  std::optional<std::int64_t> supplier_id;
  std::optional<std::string> supplier_name;
  std::int32_t quantity = 0;
  std::string reason;
  std::optional<std::string> reason_details;
  std::string status;
  std::optional<double> refund_amount;
  std::optional<std::string> created_at;
};
POS_RECORD(WsReturnPayload, "WsReturnPayload",
           field("id", &WsReturnPayload::id, required),
           field("productBarcode", &WsReturnPayload::product_barcode, required),
           field("productName", &WsReturnPayload::product_name, required),
           field("supplierId", &WsReturnPayload::supplier_id, optional),
           field("supplierName", &WsReturnPayload::supplier_name, optional),
           field("quantity", &WsReturnPayload::quantity, required),
           field("reason", &WsReturnPayload::reason, required),
           field("reasonDetails", &WsReturnPayload::reason_details, optional),
           field("status", &WsReturnPayload::status, required),
           field("refundAmount", &WsReturnPayload::refund_amount, optional),
           field("createdAt", &WsReturnPayload::created_at, optional));

WsReturnPayload ws_return_payload(const ProductReturn& ret);

// Every field but "type" is left out of the text when absent.
struct WsServerMessage {
  std::string type;
  std::optional<std::string> session_id;
  std::optional<std::string> server_name;
  std::optional<std::string> received;
  std::optional<bool> typed;
  std::optional<std::int64_t> timestamp;
  std::optional<WsProductBrief> product;
  std::optional<std::uint64_t> scans_count;
  std::optional<std::vector<WsProductPayload>> products;
  std::optional<std::vector<WsSupplierPayload>> suppliers;
  std::optional<std::vector<WsReturnPayload>> returns;
  std::optional<std::string> message;
};
POS_RECORD(WsServerMessage, "WsServerMessage",
           field("type", &WsServerMessage::type, required),
           field("sessionId", &WsServerMessage::session_id, optional).skip_if_none(),
           field("serverName", &WsServerMessage::server_name, optional).skip_if_none(),
           field("received", &WsServerMessage::received, optional).skip_if_none(),
           field("typed", &WsServerMessage::typed, optional).skip_if_none(),
           field("timestamp", &WsServerMessage::timestamp, optional).skip_if_none(),
           field("product", &WsServerMessage::product, optional).skip_if_none(),
           field("scansCount", &WsServerMessage::scans_count, optional).skip_if_none(),
           field("products", &WsServerMessage::products, optional).skip_if_none(),
           field("suppliers", &WsServerMessage::suppliers, optional).skip_if_none(),
           field("returns", &WsServerMessage::returns, optional).skip_if_none(),
           field("message", &WsServerMessage::message, optional).skip_if_none());

// A message of that type with every other field absent.
WsServerMessage ws_message_of_type(std::string_view type);

// Sends "RETURNS_UPDATED" with every return to the terminal channel. A failed
// read sends nothing and is not reported: the caller's change is stored.
void broadcast_returns_updated(commands::AppServices& app);

// Sends "SUPPLIERS_UPDATED" with every supplier in use, the same way.
void broadcast_suppliers_updated(commands::AppServices& app);

// A listening TCP socket on every IPv4 interface ("0.0.0.0:<port>"): address
// reuse on, non-blocking, not inherited by child processes, backlog 128.
// Port 0 takes a free port. On failure nothing stays open.
Result<boost::asio::ip::tcp::acceptor> bind_websocket_listener(boost::asio::io_context& io, std::uint16_t port);

}  // namespace pos::sales
