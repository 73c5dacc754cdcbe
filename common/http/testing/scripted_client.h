#pragma once

// A blocking loopback client for the servers' suites: requests go out as raw text, answers
// come back through Beast's parser. Every read gives up after a generous patience, so that
// a server that never answers fails its test instead of hanging it.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/system/error_code.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zelvora::http::testing {

using Answer = boost::beast::http::response<boost::beast::http::string_body>;

// How long a read waits before it gives up; longer than any limit a suite sets on purpose,
// so that giving up means the server failed to act.
constexpr std::chrono::seconds kPatience{10};

class ScriptedClient {
 public:
  // Connects to 127.0.0.1:port, from another loopback address when one is given (to stand
  // for a second client machine); throws boost::system::system_error when nobody listens.
  explicit ScriptedClient(std::uint16_t port, std::string_view fromAddress = "127.0.0.1");

  void send(std::string_view text);

  // The next answer; none when the connection ended, or nothing came, first. An answer to
  // HEAD has no body whatever its Content-Length says.
  std::optional<Answer> read(bool toHead = false);

  // Exactly `count` further bytes (frames after an upgrade, say).
  std::optional<std::string> readBytes(std::size_t count);

  // What arrives until the server ends the connection, by a close or a reset; none when
  // it stays open.
  std::optional<std::string> readUntilClosed();

 private:
  // Reads while `more` holds; the error that ended the reading, if any.
  boost::system::error_code readWhile(const std::function<bool()>& more);
  // Runs the operation just begun until it ends or the patience runs out.
  void finish();

  boost::asio::io_context io_;
  boost::asio::ip::tcp::socket socket_;
  boost::beast::flat_buffer buffer_;
};

}  // namespace zelvora::http::testing
