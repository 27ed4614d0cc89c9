#include "sales/ws_messages.hpp"

#include <fcntl.h>

#include <string>

#include <boost/asio/ip/address.hpp>

#include "purchasing/supplier_store.hpp"
#include "sales/return_store.hpp"

namespace pos::sales {

WsReturnPayload ws_return_payload(const ProductReturn& ret) {
  return WsReturnPayload{.id = ret.id.value_or(0),
                         .product_barcode = ret.product_barcode,
                         .product_name = ret.product_name,
                         .supplier_id = ret.supplier_id,
                         .supplier_name = ret.supplier_name,
                         .quantity = ret.quantity,
                         .reason = std::string(stored_reason_text(ret.reason)),
                         .reason_details = ret.reason_details,
                         .status = std::string(stored_status_text(ret.status)),
                         .refund_amount = ret.refund_amount,
                         .created_at = ret.created_at};
}

WsServerMessage ws_message_of_type(std::string_view type) {
  WsServerMessage message;
  message.type = std::string(type);
  return message;
}

void broadcast_returns_updated(commands::AppServices& app) {
  if (!app.terminal_updates || !app.db) return;
  auto returns = db_get_all_returns(*app.db);
  if (!returns) return;
  auto message = ws_message_of_type("RETURNS_UPDATED");
  message.returns.emplace();
  message.returns->reserve(returns->size());
  for (const auto& ret : *returns) message.returns->push_back(ws_return_payload(ret));
  std::string text;
  text.reserve(128);
  json::write(text, message);
  app.terminal_updates->send(text);
}

void broadcast_suppliers_updated(commands::AppServices& app) {
  if (!app.terminal_updates || !app.db) return;
  auto suppliers = purchasing::db_get_all_suppliers(*app.db);
  if (!suppliers) return;
  auto message = ws_message_of_type("SUPPLIERS_UPDATED");
  message.suppliers.emplace();
  message.suppliers->reserve(suppliers->size());
  for (const auto& s : *suppliers)
    message.suppliers->push_back(WsSupplierPayload{.id = s.id.value_or(0),
                                                   .name = s.name,
                                                   .phone = s.phone,
                                                   .email = s.email,
                                                   .address = s.address,
                                                   .notes = s.notes});
  std::string text;
  text.reserve(128);
  json::write(text, message);
  app.terminal_updates->send(text);
}

Result<boost::asio::ip::tcp::acceptor> bind_websocket_listener(boost::asio::io_context& io, std::uint16_t port) {
  namespace asio = boost::asio;
  using asio::ip::tcp;
  boost::system::error_code ec;
  tcp::acceptor acceptor(io);
  acceptor.open(tcp::v4(), ec);
  if (ec) return fail(ec.message(), ErrorKind::Io);
  const auto failed = [&acceptor](const boost::system::error_code& error) {
    boost::system::error_code ignored;
    acceptor.close(ignored);
    return fail(error.message(), ErrorKind::Io);
  };
  const int handle = acceptor.native_handle();
  const int flags = ::fcntl(handle, F_GETFD);
  if (flags < 0 || ::fcntl(handle, F_SETFD, flags | FD_CLOEXEC) < 0)
    return failed(boost::system::error_code(errno, boost::system::system_category()));
  acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (ec) return failed(ec);
  acceptor.non_blocking(true, ec);
  if (ec) return failed(ec);
  const std::string text = "0.0.0.0:" + std::to_string(port);
  const auto address = asio::ip::make_address_v4(text.substr(0, text.find(':')), ec);
  if (ec) {
    boost::system::error_code ignored;
    acceptor.close(ignored);
    return fail("Invalid socket address for port " + std::to_string(port) + ": " + ec.message(),
                ErrorKind::InvalidInput);
  }
  acceptor.bind(tcp::endpoint(address, port), ec);
  if (ec) return failed(ec);
  acceptor.listen(128, ec);
  if (ec) return failed(ec);
  return acceptor;
}

}  // namespace pos::sales
