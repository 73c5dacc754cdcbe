/*
 * Packs and unpacks whole gzip streams in memory through zlib. Each direction sets up its own zlib
 * stream with the same window setting, releases it before judging the outcome, and reports success
 * only when zlib has reached the end of the stream.
 */
#include "mapdata/io/gzip.h"

#include <zlib.h>

namespace zelvora::mapdata {
namespace {

constexpr int kGzipWindowBits = 15 + 16;  // 32 KiB window, gzip wrapper instead of zlib's

}  // namespace

Result<std::string> gzipCompress(std::string_view data) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 9,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    return Error{"zlib deflateInit2 failed"};
  }
  // deflateBound gives the worst-case size for this stream, so one deflate call with Z_FINISH has
  // room to complete; the resize to total_out then cuts the surplus.
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (status != Z_STREAM_END) return Error{"zlib deflate did not finish"};
  return out;
}

Result<std::string> gzipDecompress(std::string_view data) {
  z_stream stream{};
  if (inflateInit2(&stream, kGzipWindowBits) != Z_OK) return Error{"zlib inflateInit2 failed"};
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  std::string out;
  char chunk[64 * 1024];
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof chunk;
    status = inflate(&stream, Z_NO_FLUSH);
    // avail_out is the space inflate left unused, so just the bytes of this round are appended.
    // Cut input ends the loop with a status other than Z_STREAM_END.
    out.append(chunk, sizeof chunk - stream.avail_out);
    if (status == Z_BUF_ERROR && stream.avail_in == 0) break;
  }
  inflateEnd(&stream);
  if (status != Z_STREAM_END) return Error{"not a complete gzip stream"};
  return out;
}

}  // namespace zelvora::mapdata
