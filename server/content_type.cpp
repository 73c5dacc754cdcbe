/*
 * Finds a MIME type either from the extension of a name, through two tables, or from the first
 * bytes of the content. The extension lookups return an empty view for an unknown name, which a
 * caller can take as the cue to sniff. Sniffing tries binary signatures, then markup, then a scan
 * for control bytes; the first match wins, and plain text is the last resort.
 */
#include "server/content_type.h"

#include <array>
#include <utility>

#include "server/http_types.h"

namespace zelvora::server {

namespace {

using TypeRow = std::pair<std::string_view, std::string_view>;

// Keys hold the dot and must be lower case, because lookup compares them with a lowered extension.
// explicitContentType sees only this table, so moving a row to the other one hides it there.
constexpr std::array<TypeRow, 21> kExplicitTypes = {{
    {".html", "text/html; charset=utf-8"},
    {".htm", "text/html; charset=utf-8"},
    {".js", "application/javascript; charset=utf-8"},
    {".mjs", "application/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".json", "application/json; charset=utf-8"},
    {".webmanifest", "application/manifest+json; charset=utf-8"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".webp", "image/webp"},
    {".ico", "image/x-icon"},
    {".woff2", "font/woff2"},
    {".woff", "font/woff"},
    {".ttf", "font/ttf"},
    {".pmtiles", "application/vnd.pmtiles"},
    {".rgf", "application/octet-stream"},
    {".pbf", "application/x-protobuf"},
    {".wasm", "application/wasm"},
    {".txt", "text/plain; charset=utf-8"},
}};

// Change the array size along with the rows: too small does not compile, too large leaves empty
// rows at the end.
constexpr std::array<TypeRow, 20> kCommonTypes = {{
    {".map", "application/json; charset=utf-8"},
    {".xml", "text/xml; charset=utf-8"},
    {".csv", "text/csv; charset=utf-8"},
    {".md", "text/markdown; charset=utf-8"},
    {".pdf", "application/pdf"},
    {".gif", "image/gif"},
    {".avif", "image/avif"},
    {".bmp", "image/bmp"},
    {".otf", "font/otf"},
    {".mp3", "audio/mpeg"},
    {".wav", "audio/wav"},
    {".ogg", "audio/ogg"},
    {".mp4", "video/mp4"},
    {".webm", "video/webm"},
    {".zip", "application/zip"},
    {".gz", "application/gzip"},
    {".tar", "application/x-tar"},
    {".geojson", "application/geo+json"},
    {".exe", "application/vnd.microsoft.portable-executable"},
    {".bin", "application/octet-stream"},
}};

// The result points at the tables' string literals, so it stays valid after `name` is gone.
template <std::size_t N>
std::string_view lookup(const std::array<TypeRow, N>& table, std::string_view name) {
  const std::string extension = toLower(fileExtension(name));
  if (extension.empty()) return {};
  for (const auto& [key, type] : table) {
    if (key == extension) return type;
  }
  return {};
}

bool startsWith(std::string_view text, std::string_view prefix) {
  // A text shorter than the prefix yields a shorter piece, which compares unequal.
  return text.substr(0, prefix.size()) == prefix;
}

bool isWhiteSpace(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// An HTML signature: the tag (any letter case) followed by a space or ">".
bool startsWithHtmlTag(std::string_view text, std::string_view tag) {
  if (text.size() <= tag.size() || !equalsIgnoreCase(text.substr(0, tag.size()), tag)) {
    return false;
  }
  // Without this test "<abc>" would pass as "<A". The size check above guarantees that this
  // character exists.
  const char next = text[tag.size()];
  return next == ' ' || next == '>';
}

// Bytes that never occur in text (control characters other than layout ones).
bool isBinaryByte(unsigned char c) {
  // Tab, line feed, form feed, carriage return and escape (0x1B) pass as text. So do bytes from
  // 0x80 up, which keeps UTF-8 from being taken for binary.
  return c <= 0x08 || c == 0x0B || (c >= 0x0E && c <= 0x1A) || (c >= 0x1C && c <= 0x1F);
}

}  // namespace

std::string_view fileExtension(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  const auto slash = name.rfind('/');
  // "a/b.tar.gz" gives ".gz", but "v1.2/readme" gives nothing, as its last dot belongs to a
  // folder.
  if (slash != std::string_view::npos && slash > dot) return {};
  return name.substr(dot);
}

std::string_view explicitContentType(std::string_view name) { return lookup(kExplicitTypes, name); }

std::string_view contentTypeByExtension(std::string_view name) {
  // The explicit table is asked first, so its row would win if both held the same key.
  if (auto type = lookup(kExplicitTypes, name); !type.empty()) return type;
  return lookup(kCommonTypes, name);
}

std::string_view sniffContentType(std::string_view head) {
  // Later bytes have no say: a control byte at offset 600 does not make the content binary.
  head = head.substr(0, 512);
  static constexpr std::array<TypeRow, 16> kMagic = {{
      {"%PDF-", "application/pdf"},
      {"%!PS-Adobe-", "application/postscript"},
      {"GIF87a", "image/gif"},
      {"GIF89a", "image/gif"},
      {"\x89PNG\x0D\x0A\x1A\x0A", "image/png"},
      {"\xFF\xD8\xFF", "image/jpeg"},
      {"BM", "image/bmp"},
      {"wOFF", "font/woff"},
      {"wOF2", "font/woff2"},
      {"OTTO", "font/otf"},
      {"\x1F\x8B\x08", "application/x-gzip"},
      {"PK\x03\x04", "application/zip"},
      {"Rar!\x1A\x07", "application/x-rar-compressed"},
      {"PMTiles", "application/vnd.pmtiles"},
      {"\xEF\xBB\xBF", "text/plain; charset=utf-8"},
      {"OggS\x00", "application/ogg"},
  }};
  for (const auto& [magic, type] : kMagic) {
    if (startsWith(head, magic)) return type;
  }
  // The length is spelled out because a literal that opens with a zero byte would otherwise become
  // an empty view, and an empty prefix matches everything.
  if (startsWith(head, std::string_view("\x00\x01\x00\x00", 4))) return "font/ttf";
  if (startsWith(head, std::string_view("\x00\x61\x73\x6D", 4))) return "application/wasm";
  // Bytes 4 to 7 hold a size and are skipped. The length test comes first because substr(8, 4)
  // throws on fewer than 8 bytes.
  if (head.size() >= 12 && startsWith(head, "RIFF") && head.substr(8, 4) == "WEBP") {
    return "image/webp";
  }
  // Has to precede the control byte scan: UTF-16 text in Latin letters is full of zero bytes and
  // would end up as octet-stream.
  if (startsWith(head, "\xFE\xFF") || startsWith(head, "\xFF\xFE")) {
    return "text/plain; charset=utf-16";
  }

  // Only the markup tests skip leading white space; the signatures above must sit at offset 0.
  std::string_view text = head;
  while (!text.empty() && isWhiteSpace(text.front())) text.remove_prefix(1);
  static constexpr std::array<std::string_view, 17> kHtmlTags = {"<!DOCTYPE HTML",
                                                                 "<HTML",
                                                                 "<HEAD",
                                                                 "<SCRIPT",
                                                                 "<IFRAME",
                                                                 "<H1",
                                                                 "<DIV",
                                                                 "<FONT",
                                                                 "<TABLE",
                                                                 "<A",
                                                                 "<STYLE",
                                                                 "<TITLE",
                                                                 "<B",
                                                                 "<BODY",
                                                                 "<BR",
                                                                 "<P",
                                                                 "<!--"};
  for (const auto tag : kHtmlTags) {
    if (startsWithHtmlTag(text, tag)) return "text/html; charset=utf-8";
  }
  if (startsWith(text, "<?xml")) return "text/xml; charset=utf-8";

  // Scans the untrimmed head. Empty content falls through the loop and counts as plain text.
  for (const char c : head) {
    if (isBinaryByte(static_cast<unsigned char>(c))) return "application/octet-stream";
  }
  return "text/plain; charset=utf-8";
}

}  // namespace zelvora::server
