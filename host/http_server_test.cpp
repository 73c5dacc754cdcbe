/*
 * Checks HttpServer over real loopback sockets by sending raw request text and reading the raw
 * answers. The fixture starts a server with short limits for each test and shuts it down
 * afterwards. Two promises control the slow handler: one tells the test that the handler has been
 * entered, the other lets it go on. This allows the shutdown tests to hold a request open for as
 * long as they need.
 */
#include "host/http_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <future>
#include <thread>

#include "host/listener.h"

namespace zelvora::host {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using std::chrono::milliseconds;

// A running server with short limits whose handler answers "<method> <target>", waiting
// first on `release` for targets starting with "/slow".
class ServerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Short limits let the timeout tests finish in well under a second of waiting each.
    settings_.headerReadTimeout = milliseconds(300);
    settings_.idleTimeout = milliseconds(400);
    settings_.maxHeaderBytes = 1024;
    // Port 0 lets the system choose, so there is no taken port to retry for.
    auto listener = listenLoopback(io_, 0, true, 0, milliseconds(0));
    ASSERT_TRUE(listener.ok());
    port_ = listener.value().local_endpoint().port();
    server_ = std::make_unique<HttpServer>(
        io_,
        [this](const server::Request& request) {
          if (request.target.starts_with("/slow")) {
            // A promise can be set only once, so a test may send at most one "/slow" request.
            started_.set_value();
            releaseFuture_.wait();
          }
          server::Response response;
          response.body.emplace_back(request.method + " " + request.target);
          // readResponse() relies on this header to know where the body ends.
          response.headers.set("Content-Length", std::to_string(response.bodyText().size()));
          return response;
        },
        settings_);
    server_->Start(std::move(listener.value()));
  }

  void TearDown() override {
    // Has no effect after a test that already called Shutdown(); server_ is null when the listener
    // could not be opened.
    if (server_) server_->Shutdown(milliseconds(1000));
  }

  tcp::socket connect() {
    tcp::socket socket(clientIo_);
    socket.connect({asio::ip::make_address_v4("127.0.0.1"), port_});
    return socket;
  }

  // Reads one response (headers and Content-Length body); empty when the server closed.
  static std::string readResponse(tcp::socket& socket, asio::streambuf& buffer) {
    boost::system::error_code error;
    // read_until may take in bytes beyond the blank line. They stay in `buffer`, so a test must
    // pass the same buffer for all answers on one connection.
    asio::read_until(socket, buffer, "\r\n\r\n", error);
    if (error) return {};
    std::string head(asio::buffers_begin(buffer.data()), asio::buffers_end(buffer.data()));
    head = head.substr(0, head.find("\r\n\r\n") + 4);
    buffer.consume(head.size());
    std::size_t length = 0;
    if (auto at = head.find("Content-Length: "); at != std::string::npos) {
      // 16 is the length of the header name with its colon and space; std::stoul stops at the line
      // end after the digits.
      length = std::stoul(head.substr(at + 16));
    }
    // Only the missing part is read: with 4 of 6 body bytes in the buffer, 2 more are requested.
    if (buffer.size() < length)
      asio::read(socket, buffer, asio::transfer_exactly(length - buffer.size()), error);
    std::string body(asio::buffers_begin(buffer.data()),
                     asio::buffers_begin(buffer.data()) + static_cast<std::ptrdiff_t>(length));
    buffer.consume(length);
    return head + body;
  }

  // Reads whatever is still coming until the server closes the connection.
  static bool closedByServer(tcp::socket& socket) {
    // Has no time limit of its own, so a server that keeps the connection open makes the test
    // hang. A reset counts as a close too, since closing with unread input can cause one.
    std::array<char, 512> bytes{};
    boost::system::error_code error;
    while (!error) socket.read_some(asio::buffer(bytes), error);
    return error == asio::error::eof || error == asio::error::connection_reset;
  }

  static void send(tcp::socket& socket, const std::string& text) {
    asio::write(socket, asio::buffer(text));
  }

  // Declared before server_, which refers to it and must be destroyed first.
  asio::io_context io_;
  // The client sockets use blocking calls only, so this context needs no thread.
  asio::io_context clientIo_;
  HttpServerSettings settings_;
  std::uint16_t port_ = 0;
  std::unique_ptr<HttpServer> server_;
  std::promise<void> started_;
  std::promise<void> release_;
  // Takes its value from release_ and must be declared after it.
  std::shared_future<void> releaseFuture_ = release_.get_future().share();
};

TEST_F(ServerFixture, KeepsConnectionsAliveAndEveryRequestReachesTheHandler) {
  auto socket = connect();
  asio::streambuf buffer;
  // Both requests go out in one write, so the second waits in the server while the first is
  // answered. Its lower-case method must reach the handler unchanged.
  send(socket, "GET /a HTTP/1.1\r\nHost: x\r\n\r\nget /b?c HTTP/1.1\r\nHost: x\r\n\r\n");
  const std::string first = readResponse(socket, buffer);
  EXPECT_NE(first.find("HTTP/1.1 200 OK"), std::string::npos);
  EXPECT_NE(first.find("Date: "), std::string::npos);
  EXPECT_TRUE(first.ends_with("GET /a"));
  EXPECT_TRUE(readResponse(socket, buffer).ends_with("get /b?c"));
  send(socket, "BREW /pot HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_TRUE(readResponse(socket, buffer).ends_with("BREW /pot"));
}

TEST_F(ServerFixture, Http10ClosesAfterTheAnswer) {
  auto socket = connect();
  asio::streambuf buffer;
  // HTTP/1.0 does not keep connections alive unless asked to.
  send(socket, "GET /old HTTP/1.0\r\n\r\n");
  EXPECT_NE(readResponse(socket, buffer).find("HTTP/1.0 200 OK"), std::string::npos);
  EXPECT_TRUE(closedByServer(socket));
}

TEST_F(ServerFixture, HeaderBlockOverTheLimitIsRefusedWith431) {
  auto socket = connect();
  asio::streambuf buffer;
  send(socket, "GET / HTTP/1.1\r\nX-Big: " + std::string(2000, 'a') + "\r\n\r\n");
  const std::string response = readResponse(socket, buffer);
  EXPECT_NE(response.find("HTTP/1.1 431"), std::string::npos);
  // This header shows that refusals carry the security headers although the handler did not run.
  EXPECT_NE(response.find("X-Frame-Options: DENY"), std::string::npos);
  EXPECT_NE(response.find("Connection: close"), std::string::npos);
  EXPECT_TRUE(closedByServer(socket));

  auto fits = connect();
  // The header block comes to 20 + 908 + 2 = 930 bytes, below the limit of 1024.
  send(fits, "GET /fits HTTP/1.1\r\nX-Ok: " + std::string(900, 'a') + "\r\n\r\n");
  EXPECT_TRUE(readResponse(fits, buffer).ends_with("GET /fits"));
}

TEST_F(ServerFixture, MalformedRequestGets400) {
  auto socket = connect();
  asio::streambuf buffer;
  // The second line has no colon and so is no valid header.
  send(socket, "GET / HTTP/1.1\r\nBad Header Line\r\n\r\n");
  EXPECT_NE(readResponse(socket, buffer).find("HTTP/1.1 400"), std::string::npos);
  EXPECT_TRUE(closedByServer(socket));
}

TEST_F(ServerFixture, UnfinishedHeadersAreDroppedAfterTheHeaderTime) {
  auto socket = connect();
  // The closing blank line is missing, so the header limit of 300 ms applies.
  send(socket, "GET / HTTP/1.1\r\nHost: x\r\n");
  EXPECT_TRUE(closedByServer(socket));
}

TEST_F(ServerFixture, IdleKeptAliveConnectionIsClosed) {
  auto socket = connect();
  asio::streambuf buffer;
  send(socket, "GET /a HTTP/1.1\r\n\r\n");
  EXPECT_FALSE(readResponse(socket, buffer).empty());
  // No second request follows, so the idle limit of 400 ms ends the connection.
  EXPECT_TRUE(closedByServer(socket));
}

TEST_F(ServerFixture, RequestWithABodyIsAnsweredThenClosed) {
  auto socket = connect();
  asio::streambuf buffer;
  // The server leaves bodies unread. On a connection kept open, "hello" would be taken for the
  // start of the next request, hence the expected close.
  send(socket, "POST /form HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello");
  const std::string response = readResponse(socket, buffer);
  EXPECT_TRUE(response.ends_with("POST /form"));
  EXPECT_NE(response.find("Connection: close"), std::string::npos);
  EXPECT_TRUE(closedByServer(socket));
}

TEST_F(ServerFixture, ShutdownClosesIdleConnectionsAndWaitsForActiveOnes) {
  auto idle = connect();
  auto busy = connect();
  asio::streambuf buffer;
  send(idle, "GET /a HTTP/1.1\r\n\r\n");
  // Once its answer is read, this connection has no request left and counts as idle.
  ASSERT_FALSE(readResponse(idle, buffer).empty());
  send(busy, "GET /slow HTTP/1.1\r\n\r\n");
  // Makes sure the request is inside the handler before the shutdown begins.
  started_.get_future().wait();

  // Wait() and Shutdown() both block, so each gets a thread while the test goes on as the client.
  auto waited = std::async(std::launch::async, [this] { return server_->Wait(); });
  auto shutdown = std::async(std::launch::async, [this] { server_->Shutdown(milliseconds(5000)); });
  EXPECT_TRUE(closedByServer(idle));
  // The shutdown must still be pending, because the busy request has not been released.
  EXPECT_EQ(shutdown.wait_for(milliseconds(100)), std::future_status::timeout);
  release_.set_value();
  const std::string response = readResponse(busy, buffer);
  EXPECT_TRUE(response.ends_with("GET /slow"));
  EXPECT_NE(response.find("Connection: close"), std::string::npos);
  shutdown.get();
  EXPECT_TRUE(waited.get().ok());
  // The port no longer accepts, so connecting throws.
  EXPECT_THROW(connect(), boost::system::system_error);
}

TEST_F(ServerFixture, ShutdownDeadlineEndsAStuckRequest) {
  auto busy = connect();
  send(busy, "GET /slow HTTP/1.1\r\n\r\n");
  started_.get_future().wait();
  // The handler is still blocked when the deadline passes; its connection is closed and
  // shutdown returns once the handler gives its thread back.
  std::thread releaser([this] {
    // Releases the handler 300 ms after the deadline of 100 ms has passed. Without the release,
    // Shutdown() could not join the thread that the handler holds.
    std::this_thread::sleep_for(milliseconds(400));
    release_.set_value();
  });
  server_->Shutdown(milliseconds(100));
  releaser.join();
  EXPECT_TRUE(closedByServer(busy));
  // An end forced by the deadline still counts as a regular end, not as an error.
  EXPECT_TRUE(server_->Wait().ok());
}

}  // namespace
}  // namespace zelvora::host
