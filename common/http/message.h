#pragma once

// What the connection layer hands a server and takes back: the request as Beast parsed it,
// and a response whose body is a list of pieces, so that bytes that outlive the response
// (an embedded file, a static text) go out without being copied.

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/optional.hpp>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zelvora::http {

using Request = boost::beast::http::request<boost::beast::http::string_body>;

// One stretch of a response body: bytes the response owns, or a view of bytes that
// outlive it.
using BodyPiece = std::variant<std::string, std::string_view>;

inline std::string_view pieceBytes(const BodyPiece& piece) {
  if (const auto* owned = std::get_if<std::string>(&piece)) return *owned;
  return std::get<std::string_view>(piece);
}

// A Beast body over the pieces; it is written in one gather, never read.
struct PiecesBody {
  using value_type = std::vector<BodyPiece>;

  static std::uint64_t size(const value_type& body) {
    std::uint64_t total = 0;
    for (const auto& piece : body) total += pieceBytes(piece).size();
    return total;
  }

  class writer {
   public:
    using const_buffers_type = std::vector<boost::asio::const_buffer>;

    template <bool isRequest, class Fields>
    writer(const boost::beast::http::header<isRequest, Fields>& /*header*/, const value_type& body)
        : body_(body) {}

    void init(boost::system::error_code& ec) { ec = {}; }

    boost::optional<std::pair<const_buffers_type, bool>> get(boost::system::error_code& ec) {
      ec = {};
      if (done_) return boost::none;
      done_ = true;
      const_buffers_type buffers;
      buffers.reserve(body_.size());
      for (const auto& piece : body_) {
        const auto bytes = pieceBytes(piece);
        if (!bytes.empty()) buffers.emplace_back(bytes.data(), bytes.size());
      }
      if (buffers.empty()) return boost::none;
      return std::make_pair(std::move(buffers), false);
    }

   private:
    const value_type& body_;
    bool done_ = false;
  };
};

// The layer sets the version and the Connection header; everything else, Content-Length
// included, is the server's.
using Response = boost::beast::http::response<PiecesBody>;

}  // namespace zelvora::http
