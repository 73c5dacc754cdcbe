/*
 * Drives a real HttpServer over loopback sockets and checks what a client sees: the answers, the
 * closes and the limits that lead to them. A test calls start(), which opens a worker pool,
 * installs an echoing handler and a WebSocket greeter and serves on a background thread; the test
 * then talks to it through scripted clients. Promises shared by the handler on its worker and the
 * test thread mark when a request has arrived or been dropped, so a test can wait for that moment.
 * TearDown() unblocks the handler before it stops the server, and stops the pool last.
 */
#include "backend/http/server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket.hpp>
#include <cstdlib>
#include <future>
#include <iostream>
#include <nlohmann/json.hpp>
#include <thread>

#include "common/http/testing/scripted_client.h"

namespace zelvora::backend::http {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using std::chrono::milliseconds;
using zelvora::http::testing::Answer;
using zelvora::http::testing::kPatience;
using zelvora::http::testing::ScriptedClient;

// Small limits that the tests can reach. The times are far longer than the client's
// patience unless a test is about one of them, so that no close is taken for another.
ServerLimits smallLimits() {
  ServerLimits limits;
  limits.maxHeaderBytes = 1024;
  limits.maxBodyBytes = 64;
  limits.headerTimeout = 6 * kPatience;
  limits.readTimeout = 6 * kPatience;
  limits.idleTimeout = 6 * kPatience;
  limits.answerTimeout = 6 * kPatience;
  // Zero leaves one address free to fill the whole cap; tests that open several clients from one
  // address depend on it.
  limits.maxConnectionsPerAddress = 0;
  limits.maxConnections = 16;
  limits.shutdownDeadline = 6 * kPatience;
  return limits;
}

std::string messageOf(const Answer& answer) {
  // With exceptions turned off, a body that is not JSON parses to a discarded value, which is no
  // object, so the result is an empty string and the caller's comparison fails instead of the
  // parse throwing.
  const auto body = nlohmann::json::parse(answer.body(), nullptr, false);
  return body.is_object() && body.contains("message") ? body["message"].get<std::string>() : "";
}

// A running stand-in whose handler answers "<method> <path>?<query> <body>". "/slow" waits
// for release(), "/later" is held back and then continued on a worker, "/throws" throws.
// WebSocket upgrades for "/ws" are greeted with "hello <target>" and then kept open.
class BackendServerTest : public ::testing::Test {
 protected:
  void start(const ServerLimits& limits) {
    // Two workers, so a handler blocked in "/slow" still leaves a thread for other requests. Each
    // worker opens an in-memory database of its own.
    auto pool = WorkerPool::start(2, [] { return store::Database::open(":memory:"); });
    ASSERT_TRUE(pool.ok()) << pool.error().message;
    workers_ = std::move(pool.value());
    server_ = std::make_unique<HttpServer>(
        [this](const Request& request, store::Database& /*db*/) { return handle(request); },
        *workers_, limits);
    server_->acceptWebSockets("/ws",
                              {[](const zelvora::http::Request& request,
                                  const std::string& /*peer*/) -> std::optional<Response> {
                                 // No answer from admit lets the upgrade go on to the accept
                                 // callback below; a target containing "refuse" is turned down
                                 // here and never reaches it.
                                 if (request.target().find("refuse") == std::string::npos)
                                   return std::nullopt;
                                 return jsonResponse(429, {{"message", "refused"}});
                               },
                               [](asio::ip::tcp::socket socket, zelvora::http::Request request) {
                                 greet(std::move(socket), std::move(request));
                               }});
    // Port 0 avoids clashes with other processes. The port is bound before the serving thread
    // starts, so a client may connect as soon as start() returns.
    auto port = server_->listen(0);
    ASSERT_TRUE(port.ok()) << port.error().message;
    port_ = port.value();
    // The future of std::async waits in its destructor for run() to return, so a server that never
    // stops would hang the fixture's destruction; TearDown() checks for that first.
    served_ = std::async(std::launch::async, [this] { return server_->run(); });
  }

  void TearDown() override {
    // Must come first: a handler still waiting in "/slow" would keep its request in progress
    // during the drain, and joining its worker below would never end.
    release();
    if (server_) server_->stop();
    if (served_.valid() && served_.wait_for(kPatience) != std::future_status::ready) {
      // The server cannot be torn down under its running thread; end the suite instead
      // of hanging it.
      std::cerr << "the server did not stop\n";
      std::abort();
    }
    // Workers end before the server, as in the real process.
    if (workers_) workers_->stop();
  }

  void release() {
    // Setting a promise twice throws, and both a test and TearDown() may call this; the exchange
    // lets only the first call through.
    if (!released_.exchange(true)) release_.set_value();
  }

  Reply handle(const Request& request) {
    if (request.path == "/slow") {
      // A promise can be set once, so a test may request "/slow" a single time; the same holds for
      // "/held" and its promises.
      slowStarted_.set_value();
      releaseFuture_.wait();
    }
    if (request.path == "/throws") throw std::runtime_error("the handler broke");
    if (request.path == "/held") {
      // Held for far longer than any test runs: it ends only by its client leaving.
      Reply held;
      held.delay = std::chrono::minutes(10);
      // A shared_ptr runs its custom deleter even for a null pointer. The continuation below keeps
      // a copy, so once this function has returned, the promise is set when the last copy of that
      // continuation is destroyed, whether or not it ever ran.
      std::shared_ptr<void> watch(nullptr, [this](void*) { heldDropped_.set_value(); });
      held.then = [watch](store::Database& /*db*/) { return Reply(Response{}); };
      heldStarted_.set_value();
      return held;
    }
    if (request.path == "/later") {
      Reply later;
      later.delay = milliseconds(20);
      // The continuation returns a Reply again, here one without a delay, which becomes the final
      // answer.
      later.then = [](store::Database& /*db*/) {
        Response response;
        response.body = "later";
        return Reply(response);
      };
      return later;
    }
    Response response;
    // The question mark and the space before the body are written even when query and body are
    // empty: a plain GET of /d gives "GET /d? " with a trailing space.
    response.body = request.method + " " + request.path + "?" + request.query + " " + request.body;
    return response;
  }

  static void greet(asio::ip::tcp::socket socket, zelvora::http::Request request) {
    // The stream, the request, the text and the buffer are held by shared pointers captured in the
    // callbacks, because the asynchronous steps go on after this function has returned.
    auto ws = std::make_shared<websocket::stream<beast::tcp_stream>>(std::move(socket));
    auto upgrade = std::make_shared<zelvora::http::Request>(std::move(request));
    // The server has already read the upgrade request from the socket, so it is passed in; an
    // accept without it would wait for a second handshake. On an error the last reference to the
    // stream goes and the socket closes.
    ws->async_accept(*upgrade, [ws, upgrade](beast::error_code error) {
      if (error) return;
      auto text = std::make_shared<std::string>("hello " + std::string(upgrade->target()));
      ws->text(true);
      ws->async_write(asio::buffer(*text), [ws, text](beast::error_code, std::size_t) {
        // Kept open until the client or the server ends it.
        auto buffer = std::make_shared<beast::flat_buffer>();
        // The pending read holds the stream and so the connection. Whatever completes it, even a
        // message from the client, releases the stream and closes the socket.
        ws->async_read(*buffer, [ws, buffer](beast::error_code, std::size_t) {});
      });
    });
  }

  // Declared before server_, which is built on this pool, so that the server is destroyed first.
  std::unique_ptr<WorkerPool> workers_;
  std::unique_ptr<HttpServer> server_;
  std::uint16_t port_ = 0;
  std::future<Result<Ok>> served_;
  std::promise<void> slowStarted_;
  std::promise<void> heldStarted_;
  std::promise<void> heldDropped_;
  // Must stay above releaseFuture_, whose initialiser takes the future from this promise; members
  // are initialised in the order of declaration.
  std::promise<void> release_;
  std::shared_future<void> releaseFuture_ = release_.get_future().share();
  std::atomic<bool> released_{false};
};

TEST_F(BackendServerTest, KeepsTheConnectionAliveAcrossRequests) {
  start(smallLimits());
  ScriptedClient client(port_);
  const std::string body(64, 'p');  // exactly the limit
  // Both requests go out in one send, so the second is already waiting while the first is
  // answered. The first header block is 942 bytes, just within the limit of 1024, and the second
  // request's body fills its limit of 64.
  client.send("GET /a?x=1 HTTP/1.1\r\nHost: x\r\nX-Fits: " + std::string(900, 'h') +
              "\r\n\r\n"
              "POST /b HTTP/1.1\r\nHost: x\r\nContent-Length: 64\r\n\r\n" +
              body);
  const auto first = client.read();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->result_int(), 200);
  EXPECT_EQ(first->body(), "GET /a?x=1 ");
  EXPECT_TRUE(first->keep_alive());
  const auto second = client.read();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->body(), "POST /b? " + body);

  client.send("HEAD /c HTTP/1.1\r\nHost: x\r\n\r\n");
  // The flag tells the client that this answer has no body, although its Content-Length gives the
  // size a GET would have had.
  const auto head = client.read(true);
  ASSERT_TRUE(head);
  EXPECT_EQ((*head)[beast::http::field::content_length], "9");  // "HEAD /c? "

  // Had the HEAD answer carried a body, it would be read as this answer.
  client.send("GET /d HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  const auto last = client.read();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->body(), "GET /d? ");
  EXPECT_FALSE(last->keep_alive());
  // An empty string means that the connection closed with no bytes after the last answer.
  EXPECT_EQ(client.readUntilClosed(), "");
}

TEST_F(BackendServerTest, AnswersHeldBackRepliesAndFailingHandlers) {
  start(smallLimits());
  struct Case {
    const char* path;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {"/later", 200, "later"},
      {"/throws", 500, R"({"code":"PGRST000","message":"internal error"})"},
  };
  // A new client for each case, so a connection that ended after the failing handler could not
  // disturb another case.
  for (const auto& c : cases) {
    ScriptedClient client(port_);
    client.send(std::string("GET ") + c.path + " HTTP/1.1\r\nHost: x\r\n\r\n");
    const auto answer = client.read();
    ASSERT_TRUE(answer) << c.path;
    EXPECT_EQ(answer->result_int(), c.status) << c.path;
    EXPECT_EQ(answer->body(), c.body) << c.path;
  }
}

TEST_F(BackendServerTest, KeepsWhatAClientSendsWhileItsAnswerIsMade) {
  start(smallLimits());
  ScriptedClient client(port_);
  // The second request arrives while the first is held back for 20 ms. Its bytes must stay
  // buffered until "later" has been written, and then be answered in order.
  client.send("GET /later HTTP/1.1\r\nHost: x\r\n\r\nGET /a?after HTTP/1.1\r\nHost: x\r\n\r\n");
  const auto first = client.read();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->body(), "later");
  const auto second = client.read();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->body(), "GET /a?after ");
}

TEST_F(BackendServerTest, DropsAHeldReplyWhenItsClientLeaves) {
  start(smallLimits());
  {
    ScriptedClient client(port_);
    client.send("GET /held HTTP/1.1\r\nHost: x\r\n\r\n");
    // Wait until the handler has the request; leaving earlier could end the connection before any
    // reply was held. The client's destructor then closes the socket at the end of this block.
    heldStarted_.get_future().wait();
  }
  // The client is gone: the reply and its continuation are dropped, not kept for minutes.
  EXPECT_EQ(heldDropped_.get_future().wait_for(kPatience), std::future_status::ready);
}

TEST_F(BackendServerTest, ClosesAConnectionWhoseAnswerTakesTooLong) {
  ServerLimits limits = smallLimits();
  // The handler stays blocked until TearDown() releases it, so only this limit can end the
  // connection.
  limits.answerTimeout = milliseconds(100);
  start(limits);
  ScriptedClient client(port_);
  client.send("GET /slow HTTP/1.1\r\nHost: x\r\n\r\n");
  slowStarted_.get_future().wait();
  EXPECT_EQ(client.readUntilClosed(), "");
}

TEST_F(BackendServerTest, ATrickledHeaderCannotStretchItsTime) {
  ServerLimits limits = smallLimits();
  // The limit runs from the accept, so it passes after about four of the bytes sent below. A timer
  // restarted by each byte would never fire, as the bytes come 50 ms apart.
  limits.headerTimeout = milliseconds(200);
  start(limits);
  ScriptedClient client(port_);
  // One byte each 50 ms for up to 4 s: the header's deadline is long past before the end.
  const std::string header = "GET / HTTP/1.1\r\nX-Trickle: " + std::string(80, 't');
  bool closed = false;
  for (const char byte : header) {
    try {
      // The first send after the server's close can still succeed, because TCP reports the reset
      // only afterwards; the error shows up at a later byte, so the loop simply goes on until
      // then.
      client.send(std::string(1, byte));
    } catch (const boost::system::system_error&) {
      closed = true;
      break;
    }
    std::this_thread::sleep_for(milliseconds(50));
  }
  EXPECT_TRUE(closed) << "the connection stayed open for the whole trickle";
}

TEST_F(BackendServerTest, CapsTheConnectionsOfOneAddressBelowTheCap) {
  ServerLimits limits = smallLimits();
  limits.maxConnections = 4;
  limits.maxConnectionsPerAddress = 2;
  start(limits);
  // A full answer proves that the server has accepted and counted the connection before the next
  // client is tried.
  const auto served = [](ScriptedClient& client) {
    client.send("GET /a HTTP/1.1\r\nHost: x\r\n\r\n");
    return client.read().has_value();
  };
  ScriptedClient first(port_, "127.0.0.2");
  ScriptedClient second(port_, "127.0.0.2");
  ASSERT_TRUE(served(first));
  ASSERT_TRUE(served(second));
  ScriptedClient third(port_, "127.0.0.2");
  EXPECT_EQ(third.readUntilClosed(), "");
  // Other addresses still find their places, up to the cap over all.
  ScriptedClient other(port_, "127.0.0.1");
  EXPECT_TRUE(served(other));
  ScriptedClient another(port_, "127.0.0.3");
  EXPECT_TRUE(served(another));
  ScriptedClient pastTheCap(port_, "127.0.0.4");
  EXPECT_EQ(pastTheCap.readUntilClosed(), "");
}

TEST_F(BackendServerTest, RefusesOversizedAndMalformedRequestsAndCloses) {
  start(smallLimits());
  struct Case {
    const char* name;
    std::string request;
    int status;
    const char* message;
  };
  // The bodies are 65 bytes, one past the limit of 64. The chunked case declares no total length,
  // so its size is known only from the chunk header, where 41 is hexadecimal for 65.
  const Case cases[] = {
      {"headers past the limit", "GET / HTTP/1.1\r\nX-Big: " + std::string(2000, 'a') + "\r\n\r\n",
       431, "Request header fields too large"},
      {"declared body past the limit",
       "POST / HTTP/1.1\r\nContent-Length: 65\r\n\r\n" + std::string(65, 'b'), 413,
       "Payload too large"},
      {"chunked body past the limit",
       "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n41\r\n" + std::string(65, 'b') +
           "\r\n0\r\n\r\n",
       413, "Payload too large"},
      {"malformed header line", "GET / HTTP/1.1\r\nBad Header Line\r\n\r\n", 400,
       "Malformed HTTP request"},
  };
  for (const auto& c : cases) {
    ScriptedClient client(port_);
    client.send(c.request);
    const auto answer = client.read();
    ASSERT_TRUE(answer) << c.name;
    EXPECT_EQ(answer->result_int(), c.status) << c.name;
    EXPECT_EQ(messageOf(*answer), c.message) << c.name;
    EXPECT_FALSE(answer->keep_alive()) << c.name;
    // Only the close itself matters here, so bytes before it are not compared.
    EXPECT_TRUE(client.readUntilClosed().has_value()) << c.name;
  }
}

TEST_F(BackendServerTest, DropsRequestsThatDoNotArriveInTime) {
  ServerLimits limits = smallLimits();
  // The first two cases run into the header limit; the third has complete headers and needs the
  // read limit, which covers the body as well.
  limits.headerTimeout = milliseconds(50);
  limits.readTimeout = milliseconds(50);
  start(limits);
  const std::pair<const char*, std::string> cases[] = {
      {"nothing sent", ""},
      {"headers unfinished", "GET / HTTP/1.1\r\nHost: x\r\n"},
      {"body unfinished", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\nabc"},
  };
  for (const auto& [name, partial] : cases) {
    ScriptedClient client(port_);
    if (!partial.empty()) client.send(partial);
    // The connection is dropped without an error answer, so the client must see no bytes at all.
    EXPECT_EQ(client.readUntilClosed(), "") << name;
  }
}

TEST_F(BackendServerTest, ClosesAnIdleKeptAliveConnection) {
  ServerLimits limits = smallLimits();
  limits.idleTimeout = milliseconds(50);
  start(limits);
  ScriptedClient client(port_);
  client.send("GET /a HTTP/1.1\r\nHost: x\r\n\r\n");
  const auto answer = client.read();
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->keep_alive());
  // The header and read limits are still long here, so a close within the client's patience can
  // come only from the idle limit.
  EXPECT_EQ(client.readUntilClosed(), "");
}

TEST_F(BackendServerTest, StopClosesIdleConnectionsAndLetsARequestInProgressFinish) {
  start(smallLimits());
  ScriptedClient idle(port_);
  ScriptedClient busy(port_);
  idle.send("GET /a HTTP/1.1\r\nHost: x\r\n\r\n");
  // Reading the answer makes sure that this connection is idle, not in the middle of a request,
  // when the stop comes.
  ASSERT_TRUE(idle.read());
  busy.send("GET /slow HTTP/1.1\r\nHost: x\r\n\r\n");
  slowStarted_.get_future().wait();

  server_->stop();
  EXPECT_EQ(idle.readUntilClosed(), "");
  // A wait of zero only looks: run() must still be draining, since the busy request is held until
  // release().
  EXPECT_EQ(served_.wait_for(milliseconds(0)), std::future_status::timeout);
  release();
  const auto answer = busy.read();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body(), "GET /slow? ");
  EXPECT_FALSE(answer->keep_alive());
  EXPECT_EQ(busy.readUntilClosed(), "");
  ASSERT_EQ(served_.wait_for(kPatience), std::future_status::ready);
  // Taking the result leaves the future invalid, and TearDown() then skips its wait.
  EXPECT_TRUE(served_.get().ok());
  // The braces matter: with parentheses the statement would declare a variable named port_ instead
  // of connecting. The connection must fail because nothing listens on the port any more.
  EXPECT_THROW(ScriptedClient{port_}, boost::system::system_error);
}

TEST_F(BackendServerTest, StopClosesWhatIsLeftAtTheDeadline) {
  ServerLimits limits = smallLimits();
  // No release() follows in this test, so the drain can end only through this deadline.
  limits.shutdownDeadline = milliseconds(100);
  start(limits);
  ScriptedClient busy(port_);
  busy.send("GET /slow HTTP/1.1\r\nHost: x\r\n\r\n");
  slowStarted_.get_future().wait();

  server_->stop();
  // The handler still holds its worker: the connection goes unanswered, and the server
  // ends without waiting for it.
  EXPECT_EQ(busy.readUntilClosed(), "");
  ASSERT_EQ(served_.wait_for(kPatience), std::future_status::ready);
  EXPECT_TRUE(served_.get().ok());
}

TEST_F(BackendServerTest, ClosesConnectionsPastTheCapAndUpgradedOnesLeaveIt) {
  ServerLimits limits = smallLimits();
  limits.maxConnections = 2;
  start(limits);
  const auto served = [](ScriptedClient& client) {
    client.send("GET /a HTTP/1.1\r\nHost: x\r\n\r\n");
    return client.read().has_value();
  };
  ScriptedClient first(port_);
  ASSERT_TRUE(served(first));
  ScriptedClient second(port_);
  ASSERT_TRUE(served(second));
  ScriptedClient refused(port_);
  EXPECT_EQ(refused.readUntilClosed(), "");

  // The second turns into a WebSocket, which no longer takes a place.
  second.send(
      "GET /ws HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
  // Once the 101 has arrived the upgrade is done, and the place is expected to be free for the
  // next client.
  const auto switched = second.read();
  ASSERT_TRUE(switched);
  EXPECT_EQ(switched->result_int(), 101);
  ScriptedClient third(port_);
  EXPECT_TRUE(served(third));
  // The first and third clients now fill the cap of two again, which shows that the upgrade freed
  // exactly one place.
  ScriptedClient fourth(port_);
  EXPECT_EQ(fourth.readUntilClosed(), "");
}

TEST_F(BackendServerTest, HandsWebSocketUpgradesForItsPathToTheAcceptor) {
  start(smallLimits());
  const std::string upgradeHeaders =
      "Upgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";
  {
    ScriptedClient client(port_);
    client.send("GET /ws?topic=t HTTP/1.1\r\nHost: x\r\n" + upgradeHeaders + "\r\n");
    const auto switched = client.read();
    ASSERT_TRUE(switched);
    EXPECT_EQ(switched->result_int(), 101);
    // The handshake derives this value from the key in the request, so a fixed key gives a fixed
    // answer.
    EXPECT_EQ((*switched)[beast::http::field::sec_websocket_accept],
              "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
    // The greeting has 17 characters, so the frame is 19 bytes: 0x81 for a final text frame, one
    // length byte of 17 with the mask bit clear, and the text.
    const std::string greeting = "hello /ws?topic=t";
    // An unmasked text frame from the acceptor that took the socket.
    EXPECT_EQ(client.readBytes(2 + greeting.size()),
              std::string("\x81") + static_cast<char>(greeting.size()) + greeting);
  }
  {
    // An upgrade that the acceptor refuses is answered like a request, as the last one.
    ScriptedClient client(port_);
    client.send("GET /ws?refuse HTTP/1.1\r\nHost: x\r\n" + upgradeHeaders + "\r\n");
    const auto refused = client.read();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->result_int(), 429);
    EXPECT_EQ(messageOf(*refused), "refused");
    EXPECT_FALSE(refused->keep_alive());
    EXPECT_TRUE(client.readUntilClosed().has_value());
  }
  // Elsewhere, or without asking to upgrade, the request is the handler's.
  const std::pair<std::string, std::string> handled[] = {
      {"GET /other HTTP/1.1\r\nHost: x\r\n" + upgradeHeaders + "\r\n", "GET /other? "},
      {"GET /ws HTTP/1.1\r\nHost: x\r\n\r\n", "GET /ws? "},
  };
  // The first case asks to upgrade on another path, the second uses the path without asking; both
  // must come back as the handler's echo.
  for (const auto& [request, echoed] : handled) {
    ScriptedClient client(port_);
    client.send(request);
    const auto answer = client.read();
    ASSERT_TRUE(answer) << echoed;
    EXPECT_EQ(answer->result_int(), 200) << echoed;
    EXPECT_EQ(answer->body(), echoed);
  }
}

}  // namespace
}  // namespace zelvora::backend::http
