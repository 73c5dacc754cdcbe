/*
 * Builds the answer for one piece of content in a fixed order: Last-Modified, preconditions,
 * content type, then range and body. A failed precondition ends the answer early with 412 or 304.
 * Otherwise the content goes out whole, as a single range or as a multipart body, or a 416 is
 * sent. Body parts are appended and Content-Length counts only those added here, so the response
 * must come in with an empty body.
 */
#include "server/content_responder.h"

#include <optional>

#include "server/byte_ranges.h"
#include "server/content_type.h"

namespace zelvora::server {

namespace {

// kNone means the header is missing or unusable, so the next test decides. kFalse stops the
// request: with 412 from ifMatch or ifUnmodifiedSince, with 304 from ifNoneMatch or
// ifModifiedSince.
enum class Condition { kNone, kTrue, kFalse };

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Whether a comma-separated list of entity tags holds "*"; no other tag can match a
// representation that has none.
bool listHasWildcard(std::string_view list) {
  while (true) {
    const auto comma = list.find(',');
    if (trim(list.substr(0, comma)) == "*") return true;
    if (comma == std::string_view::npos) return false;
    list.remove_prefix(comma + 1);
  }
}

bool isGetOrHead(const Request& request) {
  return request.method == "GET" || request.method == "HEAD";
}

Condition ifMatch(const Request& request) {
  const auto header = request.headers.get("If-Match");
  if (trim(header).empty()) return Condition::kNone;
  return listHasWildcard(header) ? Condition::kTrue : Condition::kFalse;
}

Condition ifUnmodifiedSince(const Request& request, UnixSeconds modTime) {
  const auto header = request.headers.get("If-Unmodified-Since");
  if (header.empty() || modTime == 0) return Condition::kNone;
  const auto since = parseHttpDate(header);
  if (!since) return Condition::kNone;
  return modTime <= *since ? Condition::kTrue : Condition::kFalse;
}

Condition ifNoneMatch(const Request& request) {
  const auto header = request.headers.get("If-None-Match");
  if (trim(header).empty()) return Condition::kNone;
  // The reverse of ifMatch: a star makes the condition fail. A plain tag gives kTrue rather than
  // kNone, which keeps If-Modified-Since from being read.
  return listHasWildcard(header) ? Condition::kFalse : Condition::kTrue;
}

Condition ifModifiedSince(const Request& request, UnixSeconds modTime) {
  if (!isGetOrHead(request)) return Condition::kNone;
  const auto header = request.headers.get("If-Modified-Since");
  if (header.empty() || modTime == 0) return Condition::kNone;
  const auto since = parseHttpDate(header);
  if (!since) return Condition::kNone;
  // An equal date counts as unchanged; a date one second before modTime lets the content be sent.
  return modTime <= *since ? Condition::kFalse : Condition::kTrue;
}

// Whether a Range header still applies under If-Range; only a date that equals the
// modification time keeps it (there are no entity tags to compare).
bool rangeStillApplies(const Request& request, UnixSeconds modTime) {
  const auto header = request.headers.get("If-Range");
  if (header.empty()) return true;
  // A tag cannot be compared and an unknown time equals no date, so the range is dropped and the
  // whole content is sent.
  if (header.front() == '"' || header.starts_with("W/") || modTime == 0) return false;
  const auto date = parseHttpDate(header);
  return date && *date == modTime;
}

// The last position is inclusive: start 2 and length 3 of 10 give "bytes 2-4/10". The length must
// be at least 1, which parseRangeHeader ensures for each range it returns.
std::string contentRange(const ByteRange& range, std::uint64_t size) {
  return "bytes " + std::to_string(range.start) + "-" +
         std::to_string(range.start + range.length - 1) + "/" + std::to_string(size);
}

class BodyBuilder {
 public:
  BodyBuilder(const Content& content, Response& response)
      : content_(content), response_(response) {}

  void text(std::string bytes) { response_.body.emplace_back(std::move(bytes)); }

  // A view saves the copy but is good only while the caller's bytes live. substr throws when start
  // lies past the end, so pass ranges already clipped to the size.
  void slice(std::uint64_t start, std::uint64_t length) {
    const auto view = content_.bytes.substr(start, length);
    if (content_.bytesOutliveResponse) {
      response_.body.emplace_back(view);
    } else {
      response_.body.emplace_back(std::string(view));
    }
  }

 private:
  const Content& content_;
  Response& response_;
};

// Call it last: for HEAD it drops the body already built but keeps the length that GET would
// report.
void finish(const Request& request, Response& response, std::uint64_t length) {
  response.headers.set("Content-Length", std::to_string(length));
  if (request.method == "HEAD") response.body.clear();
}

// Last-Modified is set before the preconditions run and stays in the reply.
void notModified(Response& response) {
  response.status = 304;
  response.headers.erase("Content-Type");
  response.headers.erase("Content-Length");
  response.body.clear();
}

}  // namespace

void respondWithContent(const Request& request, const Content& content, std::string_view boundary,
                        Response& response) {
  if (content.modTime != 0) response.headers.set("Last-Modified", formatHttpDate(content.modTime));

  Condition match = ifMatch(request);
  // The date is read only when If-Match is absent or blank, so a star with an outdated date still
  // passes.
  if (match == Condition::kNone) match = ifUnmodifiedSince(request, content.modTime);
  if (match == Condition::kFalse) {
    response.status = 412;
    finish(request, response, 0);
    return;
  }
  const Condition noneMatch = ifNoneMatch(request);
  if (noneMatch == Condition::kFalse ||
      (noneMatch == Condition::kNone &&
       ifModifiedSince(request, content.modTime) == Condition::kFalse)) {
    notModified(response);
    return;
  }

  if (!response.headers.has("Content-Type")) {
    std::string_view type = contentTypeByExtension(content.name);
    if (type.empty()) type = sniffContentType(content.bytes);
    response.headers.set("Content-Type", std::string(type));
  }
  // Copied now, because a multipart answer overwrites the header while each part still has to name
  // the original type.
  const std::string contentType(response.headers.get("Content-Type"));

  const std::uint64_t size = content.bytes.size();
  RangeRequest ranges;
  const auto rangeHeader = request.headers.get("Range");
  // If the Range header is ignored, `ranges` keeps its default kWhole and the switch answers 200.
  if (!rangeHeader.empty() && isGetOrHead(request) && rangeStillApplies(request, content.modTime)) {
    ranges = parseRangeHeader(rangeHeader, size);
  }

  BodyBuilder body(content, response);
  response.headers.set("Accept-Ranges", "bytes");
  switch (ranges.kind) {
    case RangeRequest::Kind::kUnsatisfiable: {
      response.status = 416;
      response.headers.set("Content-Range", "bytes */" + std::to_string(size));
      response.headers.set("Content-Type", "text/plain; charset=utf-8");
      std::string message = "Range Not Satisfiable\n";
      // Taken before the move, after which the string's contents are unspecified.
      const auto length = message.size();
      body.text(std::move(message));
      finish(request, response, length);
      return;
    }
    case RangeRequest::Kind::kWhole:
      response.status = 200;
      body.slice(0, size);
      finish(request, response, size);
      return;
    case RangeRequest::Kind::kRanges:
      break;
  }

  response.status = 206;
  if (ranges.ranges.size() == 1) {
    const ByteRange& range = ranges.ranges.front();
    response.headers.set("Content-Range", contentRange(range, size));
    body.slice(range.start, range.length);
    finish(request, response, range.length);
    return;
  }
  response.headers.set("Content-Type", "multipart/byteranges; boundary=" + std::string(boundary));
  std::uint64_t length = 0;
  bool first = true;
  for (const auto& range : ranges.ranges) {
    // The line break in front of a boundary belongs to the separator, so the first part goes
    // without it.
    std::string partHeader = first ? "" : "\r\n";
    first = false;
    partHeader += "--" + std::string(boundary) + "\r\n";
    partHeader += "Content-Range: " + contentRange(range, size) + "\r\n";
    if (!contentType.empty()) partHeader += "Content-Type: " + contentType + "\r\n";
    partHeader += "\r\n";
    length += partHeader.size() + range.length;
    body.text(std::move(partHeader));
    body.slice(range.start, range.length);
  }
  std::string closing = "\r\n--" + std::string(boundary) + "--\r\n";
  length += closing.size();
  body.text(std::move(closing));
  finish(request, response, length);
}

}  // namespace zelvora::server
