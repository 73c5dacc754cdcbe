/*
 * Gives tests a blocking HTTP client over asynchronous reads: each read starts an operation on the
 * client's own io_context, and finish() runs that context until the operation ends or kPatience
 * has passed. Bytes read beyond what was asked for stay in buffer_ for the next call, so the
 * reading methods can be mixed on one connection.
 */
#include "common/http/testing/scripted_client.h"

#include <boost/asio/error.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <chrono>
#include <limits>

namespace zelvora::http::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using boost::system::error_code;

namespace {

constexpr std::size_t kReadChunk = 4096;

}  // namespace

ScriptedClient::ScriptedClient(std::uint16_t port, std::string_view fromAddress) : socket_(io_) {
  socket_.open(asio::ip::tcp::v4());
  socket_.bind({asio::ip::make_address_v4(fromAddress), 0});
  socket_.connect({asio::ip::make_address_v4("127.0.0.1"), port});
}

void ScriptedClient::send(std::string_view text) {
  asio::write(socket_, asio::buffer(text.data(), text.size()));
}

std::optional<Answer> ScriptedClient::read(bool toHead) {
  bhttp::response_parser<bhttp::string_body> parser;
  // An answer to HEAD may declare a Content-Length with no body after it, and the parser would
  // wait for those bytes.
  parser.skip(toHead);
  parser.body_limit(std::numeric_limits<std::uint64_t>::max());
  error_code result = asio::error::timed_out;
  bhttp::async_read(socket_, buffer_, parser,
                    [&result](const error_code& error, std::size_t) { result = error; });
  finish();
  if (result) return std::nullopt;
  return parser.release();
}

std::optional<std::string> ScriptedClient::readBytes(std::size_t count) {
  readWhile([&] { return buffer_.size() < count; });
  if (buffer_.size() < count) return std::nullopt;
  std::string bytes = beast::buffers_to_string(buffer_.data()).substr(0, count);
  buffer_.consume(count);
  return bytes;
}

std::optional<std::string> ScriptedClient::readUntilClosed() {
  const error_code ended = readWhile([] { return true; });
  std::string bytes = beast::buffers_to_string(buffer_.data());
  buffer_.consume(buffer_.size());
  // Running out of patience ends in a cancelled read, neither of these two errors, so a connection
  // still open gives none.
  if (ended != asio::error::eof && ended != asio::error::connection_reset) return std::nullopt;
  return bytes;
}

error_code ScriptedClient::readWhile(const std::function<bool()>& more) {
  error_code result;
  std::function<void()> step = [&] {
    if (!more()) return;
    socket_.async_read_some(buffer_.prepare(kReadChunk),
                            [&](const error_code& error, std::size_t bytes) {
                              buffer_.commit(bytes);
                              if (error) {
                                result = error;
                                return;
                              }
                              step();
                            });
  };
  step();
  finish();
  return result;
}

void ScriptedClient::finish() {
  // A context that ran out of work stays stopped until restarted.
  io_.restart();
  io_.run_for(kPatience);
  // Still running means the read is pending; after the cancel, run() lets its handler finish
  // before the caller's locals that it refers to go away.
  if (!io_.stopped()) {
    error_code ignored;
    socket_.cancel(ignored);
    io_.run();
  }
}

}  // namespace zelvora::http::testing
