/*
 * Reads and writes whole files as raw bytes, in binary mode so that line endings are not
 * translated, and reports failures as an Error naming the path.
 */
#include "mapdata/io/files.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace zelvora::mapdata {

Result<std::string> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{"cannot open " + path.string()};
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return Error{"cannot read " + path.string()};
  return bytes;
}

Result<Ok> writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::error_code ec;
  // A bare file name has no parent, so no directory is made and `ec` stays clear.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) return Error{"cannot create " + path.parent_path().string() + ": " + ec.message()};
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // Tested after close(), which flushes; a failed open or write also leaves the stream in error
  // and ends up here.
  if (!out) return Error{"cannot write " + path.string()};
  return Ok{};
}

}  // namespace zelvora::mapdata
