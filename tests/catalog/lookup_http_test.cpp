// The lookup's HTTP client and photo download against a real server on
// loopback: limits per step, statuses, sizes, and the address rule on every hop.
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include "catalog/barcode_lookup_client.hpp"
#include "catalog/product_image_download.hpp"
#include "lookup_fake_http.hpp"

namespace pos::test {
namespace {

using namespace pos::catalog;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// Admits the fake servers of a test, which live on loopback.
PhotoFetchLimits admit_loopback() { return PhotoFetchLimits{public_or_loopback_addresses(), std::nullopt}; }

HttpRequest loopback_request(std::string url, milliseconds head = milliseconds(2000),
                             milliseconds body = milliseconds(2000)) {
  HttpRequest request;
  request.url = std::move(url);
  request.head_limit = head;
  request.body_limit = body;
  request.address_policy = public_or_loopback_addresses();
  return request;
}

milliseconds since(Clock::time_point start) {
  return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

TEST(LookupHttpClient, SendsItsUserAgentAndLimitsEachStepOnItsOwn) {
  FakeHttpServer server;
  server.route("/ok", {.body = "{}"});
  server.route("/slow-head", {.body = "{}", .head_delay = milliseconds(1500)});
  server.route("/slow-body", {.body = "{}", .body_delay = milliseconds(1500)});
  server.route("/paced", {.body = "{}", .head_delay = milliseconds(400), .body_delay = milliseconds(400)});
  server.route("/missing", {.status = 404, .body = "{}", .body_delay = milliseconds(3000)});
  const auto& client = barcode_lookup_client();

  auto ok = client.fetch(loopback_request(server.url("/ok")));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(ok->body, "{}");
  EXPECT_EQ(ok->content_type, "application/json");
  EXPECT_EQ(server.requests().front().headers["user-agent"],
            "BrantelPOS/2.0 (barcode-catalog; https://brantel.invalid/barcode-catalog)");

  EXPECT_FALSE(client.fetch(loopback_request(server.url("/slow-head"), milliseconds(500))));
  EXPECT_FALSE(client.fetch(loopback_request(server.url("/slow-body"), milliseconds(2000), milliseconds(500))));
  // Each limit counts for its own step: 400 ms + 400 ms under two 600 ms limits.
  EXPECT_TRUE(client.fetch(loopback_request(server.url("/paced"), milliseconds(600), milliseconds(600))));

  // An error status ends the request at its head; its slow body is never awaited.
  auto start = Clock::now();
  EXPECT_FALSE(client.fetch(loopback_request(server.url("/missing"))));
  EXPECT_LT(since(start), milliseconds(1000));

  // The caller's own bound cuts every step short.
  auto bounded = loopback_request(server.url("/slow-head"));
  bounded.give_up_at = Clock::now() + milliseconds(300);
  start = Clock::now();
  EXPECT_FALSE(client.fetch(std::move(bounded)));
  EXPECT_LT(since(start), milliseconds(1000));
}

TEST(LookupHttpClient, RunsRequestsSideBySide) {
  FakeHttpServer server;
  for (const char* path : {"/a", "/b", "/c"})
    server.route(path, {.body = std::string("\"") + (path + 1) + "\"", .head_delay = milliseconds(600)});
  std::vector<HttpRequest> requests;
  for (const char* path : {"/a", "/nothing", "/c"}) requests.push_back(loopback_request(server.url(path)));
  const auto start = Clock::now();
  const auto replies = barcode_lookup_client().fetch_all(std::move(requests));
  EXPECT_LT(since(start), milliseconds(1500));  // not one after the other
  ASSERT_EQ(replies.size(), 3u);
  EXPECT_EQ(replies[0]->body, "\"a\"");
  EXPECT_FALSE(replies[1]);
  EXPECT_EQ(replies[2]->body, "\"c\"");
}

TEST(LookupHttpClient, ChecksTheAddressOfEveryHop) {
  FakeHttpServer photos;
  FakeHttpServer other;
  photos.route("/redirect", {.status = 302, .extra_headers = {"Location: " + other.url("/p.jpg")}});
  photos.route("/local", {.status = 302, .extra_headers = {"Location: /p.jpg"}});
  photos.route("/p.jpg", {.body = "\xFF\xD8\xFFjpeg", .content_type = "image/jpeg"});
  other.route("/p.jpg", {.body = "\xFF\xD8\xFFjpeg", .content_type = "image/jpeg"});

  // The real rule: loopback is refused, nothing reaches the server.
  EXPECT_FALSE(fetch_image_as_data_url(photos.url("/p.jpg")));
  EXPECT_EQ(photos.count(), 0u);

  // A policy that admits only the first server: its redirect to the second
  // is refused at the second's connection, while one within it is followed.
  const auto first_port = htons(photos.port());
  PhotoFetchLimits only_first{[first_port](const sockaddr& peer) {
                                return peer.sa_family == AF_INET &&
                                       reinterpret_cast<const sockaddr_in&>(peer).sin_port == first_port;
                              },
                              std::nullopt};
  EXPECT_FALSE(fetch_image_as_data_url(photos.url("/redirect"), only_first));
  EXPECT_EQ(other.count(), 0u);
  EXPECT_EQ(fetch_image_as_data_url(photos.url("/local"), only_first), "data:image/jpeg;base64,/9j/anBlZw==");
}

TEST(ProductPhotoDownload, SizesStatusesAndTypes) {
  FakeHttpServer server;
  const std::string limit(kMaxPhotoBytes, 'x');
  server.route("/stated-over", {.body = "abc", .stated_length = kMaxPhotoBytes + 1, .body_delay = milliseconds(3000)});
  server.route("/limit", {.body = limit, .content_type = std::nullopt});
  server.route("/over-unstated", {.body = limit + "x", .state_length = false});
  server.route("/empty", {.body = ""});
  server.route("/not-found", {.status = 404, .body = "\xFF\xD8\xFF"});
  server.route("/png", {.body = "\x89PNG\r\n\x1a\n", .content_type = "image/jpeg"});
  server.route("/abc", {.body = "abc", .content_type = std::nullopt});
  server.route("/webp", {.body = "abc", .content_type = "image/webp; charset=binary"});
  server.route("/odd-type", {.body = "abc", .content_type = "image/png\x01"});
  const auto limits = admit_loopback();

  const auto start = Clock::now();
  EXPECT_FALSE(fetch_image_as_data_url(server.url("/stated-over"), limits));
  EXPECT_LT(since(start), milliseconds(1500));  // refused at the head
  const auto at_limit = fetch_image_as_data_url(server.url("/limit"), limits);
  ASSERT_TRUE(at_limit);
  EXPECT_EQ(at_limit->size(), std::string("data:image/jpeg;base64,").size() + 533'336);
  EXPECT_FALSE(fetch_image_as_data_url(server.url("/over-unstated"), limits));
  EXPECT_FALSE(fetch_image_as_data_url(server.url("/empty"), limits));
  EXPECT_FALSE(fetch_image_as_data_url(server.url("/not-found"), limits));
  EXPECT_EQ(fetch_image_as_data_url(server.url("/png"), limits), "data:image/png;base64,iVBORw0KGgo=");
  EXPECT_EQ(fetch_image_as_data_url(server.url("/abc"), limits), "data:image/jpeg;base64,YWJj");
  EXPECT_EQ(fetch_image_as_data_url(server.url("/webp"), limits), "data:image/webp;base64,YWJj");
  EXPECT_EQ(fetch_image_as_data_url(server.url("/odd-type"), limits), "data:image/jpeg;base64,YWJj");

  // Only http and https, written in small letters, are fetched at all.
  const auto asked = server.count();
  const auto port = std::to_string(server.port());
  EXPECT_FALSE(fetch_image_as_data_url("ftp://127.0.0.1:" + port + "/abc", limits));
  EXPECT_FALSE(fetch_image_as_data_url("HTTP://127.0.0.1:" + port + "/abc", limits));
  EXPECT_EQ(server.count(), asked);
}

}  // namespace
}  // namespace pos::test
