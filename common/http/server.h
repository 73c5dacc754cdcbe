#pragma once

// The HTTP/1.1 connection layer both servers stand on: accepting, reading requests within
// size and time limits, keep-alive, the lingering close, connection caps (in all and per
// client address), the hand-off of upgrade requests, and a graceful drain on shutdown.
// What a request means is the server's: it gets each parsed request and answers it
// through a Responder, at once or later from another thread; a client that leaves before
// its answer is noticed, so that the work for it can stop.
//
// The layer runs on whatever threads run the io_context; every connection keeps to a
// strand of its own.

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http/status.hpp>
#include <boost/system/error_code.hpp>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/http/message.h"

namespace zelvora::http {

struct Limits {
  std::size_t maxHeaderBytes = 16384;
  // None: bodies are not read, and a request that has one is the connection's last.
  std::optional<std::size_t> maxBodyBytes;
  // For reading a request's header block, from its first byte; for a connection's first
  // request, from the moment it was accepted. A fixed deadline, so that a client that
  // trickles its bytes cannot stretch it.
  std::chrono::milliseconds headerTimeout{10'000};
  // For reading the whole request, body included, from the same moment (not below
  // headerTimeout).
  std::chrono::milliseconds readTimeout{10'000};
  // For the next request's first byte on a kept-alive connection.
  std::chrono::milliseconds idleTimeout{90'000};
  // For the service's answer, from the end of the request; the connection closes when it
  // passes. Zero for no limit.
  std::chrono::milliseconds answerTimeout{0};
  // For writing an answer; zero for no limit.
  std::chrono::milliseconds writeTimeout{0};
  // After a connection's last answer the layer stops sending and reads away what the
  // client still sends, at most this long and this much, so that unread input does not
  // make the system reset the connection under the answer.
  std::chrono::milliseconds lingerTime{500};
  std::size_t lingerBytes = std::size_t{256} << 10;
  // Connections accepted past this many open ones are closed at once; zero for no cap.
  std::size_t maxConnections = 0;
  // The same for the open connections of one client address, so that one client cannot
  // take every place; zero for no cap.
  std::size_t maxConnectionsPerAddress = 0;
};

class Connection;

// Takes a request's answer back to its connection. Copies share the one connection,
// which lives while any of them does; dropping every copy unanswered closes it. Any
// thread may answer, once.
class Responder {
 public:
  explicit Responder(std::shared_ptr<Connection> connection);

  void send(Response response) const;
  // The connection's strand, for work that belongs with it (a held-back answer's timer).
  boost::asio::any_io_executor executor() const;
  const boost::asio::ip::address& peerAddress() const;
  // Runs once, on the strand, when the connection closes before the answer is sent: the
  // client went away, the answer timeout passed, or a drain's deadline came. Replaces an
  // earlier one; call on the strand.
  void whenAbandoned(std::function<void()> abandoned) const;

 private:
  std::shared_ptr<Connection> connection_;
};

struct Service {
  // Runs on the connection's strand for every request the layer accepted.
  std::function<void(Request, Responder)> handle;
  // The answer to a request refused before `handle` saw it (400, 413, 431); it is the
  // connection's last.
  std::function<Response(boost::beast::http::status)> refuse;
  // Upgrade requests for this path (the query aside) leave the layer: `upgrade` gets the
  // socket and the request, and the connection no longer counts towards the caps. When
  // `admitUpgrade` is set and answers, that answer is sent instead, as the connection's
  // last.
  std::string upgradePath;
  std::function<std::optional<Response>(const Request&, const boost::asio::ip::address& peer)>
      admitUpgrade;
  std::function<void(boost::asio::ip::tcp::socket, Request)> upgrade;
};

class Server {
 public:
  Server(boost::asio::io_context& io, Limits limits, Service service);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Accepts on the listener. Passing shortages (descriptors, memory) are waited out;
  // `failed` runs once if accepting fails for good.
  void start(boost::asio::ip::tcp::acceptor acceptor,
             std::function<void(boost::system::error_code)> failed);

  // Stops accepting and closes idle connections; busy ones close after their answer. At
  // the deadline whatever is left is told to close. `drained` runs once, on any thread,
  // when no connection is left or the deadline has passed. Only the first call counts.
  void drain(std::chrono::milliseconds deadline, std::function<void()> drained);

  // Closes every connection left; only once no thread runs the io_context any more (a
  // handler that held a thread past the deadline kept its connection's close waiting).
  // A drain still waiting then never reports.
  void closeStopped();

  struct Core;  // shared with the connections, defined in server.cpp

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace zelvora::http
