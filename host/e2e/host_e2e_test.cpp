// Runs the real host executables and talks HTTP to them over loopback.

#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "host/e2e/fixture_tree.h"

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using namespace std::chrono_literals;

// A started host with its standard output and error captured.
class HostProcess {
 public:
  // Starts the program at once, with descriptors 1 and 2 of the child leading into two pipes that
  // the test reads. The file actions run in the child in the order in which they are added here.
  HostProcess(const std::string& binary, const std::vector<std::string>& args) {
    int out[2];
    int err[2];
    EXPECT_EQ(pipe(out), 0);
    EXPECT_EQ(pipe(err), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // The read ends are for the test alone, so the child drops the copies it inherits.
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    // The pointers borrow the strings in `binary` and `args`, which outlive the spawn call. By
    // convention argv[0] is the program itself, and posix_spawn finds the end of the list by its
    // null pointer.
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // While the test still held a write end, its own read ends could never report end of file.
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }

  // A test that fails before the host has stopped must leave no process behind. SIGKILL cannot be
  // caught, so the waitpid after it ends soon. A host that wait() has reaped is left alone,
  // because the system may have given its pid to another process.
  ~HostProcess() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(out_);
    close(err_);
  }

  // Reads standard output up to the first line feed, waiting at most `timeout`.
  std::string readLine(std::chrono::milliseconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (stdout_.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      if (!readSome(out_, stdout_, 50)) break;
    }
    const auto end = stdout_.find('\n');
    if (end == std::string::npos) return {};
    // The line keeps its line feed and also stays in stdout_, so out() can later be compared with
    // it as a whole.
    return stdout_.substr(0, end + 1);
  }

  // Only sends the signal; wait() must follow to learn the exit status and to collect the
  // remaining output.
  void terminate() { kill(pid_, SIGTERM); }

  // Waits for the exit and collects the rest of both streams; -1 on timeout.
  int wait(std::chrono::milliseconds timeout = 15s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    // Both pipes are emptied on every turn, since a host that fills a pipe would block in its
    // write and never exit. The 20 ms poll on standard error paces the loop while the host is
    // silent.
    while (std::chrono::steady_clock::now() < deadline) {
      readSome(out_, stdout_, 0);
      readSome(err_, stderr_, 20);
      // WNOHANG makes waitpid return 0 while the host still runs, so the deadline stays in force.
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        // What the host wrote just before its exit may still sit in the pipes, so both are read
        // until nothing more comes.
        while (readSome(out_, stdout_, 0)) {
        }
        while (readSome(err_, stderr_, 0)) {
        }
        // Death by a signal is reported the way shells do it: SIGTERM, number 15, gives 143. A
        // host that is killed by the signal instead of shutting down therefore fails a check for
        // 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
    }
    return -1;
  }

  // Holds what readLine() and wait() have read so far, so it is complete only once wait() has
  // returned a status.
  const std::string& out() const { return stdout_; }
  const std::string& err() const { return stderr_; }

 private:
  // Makes one poll and at most one read of up to 4096 bytes. False stands for a pipe that stayed
  // silent for `waitMs`, for its end and for an error alike.
  static bool readSome(int fd, std::string& into, int waitMs) {
    pollfd entry{fd, POLLIN, 0};
    if (poll(&entry, 1, waitMs) <= 0) return false;
    char buffer[4096];
    const auto n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    into.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  bool exited_ = false;
  std::string stdout_;
  std::string stderr_;
};

std::uint16_t portOf(const std::string& readyLine) {
  const std::string prefix = "READY http://127.0.0.1:";
  EXPECT_TRUE(readyLine.starts_with(prefix)) << readyLine;
  return static_cast<std::uint16_t>(std::stoi(readyLine.substr(prefix.size())));
}

// `head` holds the status line and the header lines, each with its line end but without the blank
// line. `closed` tells that the connection ended before a full answer arrived; `body` then stays
// empty even if a part of it came.
struct HttpAnswer {
  std::string head;
  std::string body;
  bool closed = false;

  // The line end put before the name makes a match start at the beginning of a header line. The
  // comparison is case-sensitive, and a missing header gives the same empty string as an empty
  // value.
  std::string header(const std::string& name) const {
    const auto at = head.find("\r\n" + name + ": ");
    if (at == std::string::npos) return {};
    // The 4 counts the line end before the name and the colon and space after it, so
    // "Content-Length" puts the value 14 + 4 = 18 characters behind the match.
    const auto start = at + name.size() + 4;
    return head.substr(start, head.find("\r\n", start) - start);
  }
};

// Sends raw bytes and reads one answer (by Content-Length, or until closed).
HttpAnswer roundTrip(std::uint16_t port, const std::string& request, bool headOnly = false) {
  // Each call opens its own connection. A refused connection throws boost::system::system_error,
  // which the graphical test uses to see that the host is not listening yet.
  asio::io_context io;
  tcp::socket socket(io);
  socket.connect({asio::ip::make_address_v4("127.0.0.1"), port});
  asio::write(socket, asio::buffer(request));
  std::string data;
  HttpAnswer answer;
  boost::system::error_code error;
  std::array<char, 65536> buffer{};
  while (true) {
    const auto split = data.find("\r\n\r\n");
    if (split != std::string::npos) {
      // Two of the four bytes are kept so that the last header also ends in a line end, which
      // header() needs to find the end of its value.
      answer.head = data.substr(0, split + 2);
      const std::string length = answer.header("Content-Length");
      // The answer to HEAD names a length but carries no body, so waiting for those bytes would
      // last until the host closed the connection. An answer without Content-Length counts as
      // complete after its headers.
      const std::size_t want = headOnly || length.empty() ? 0 : std::stoul(length);
      if (data.size() >= split + 4 + want) {
        answer.body = data.substr(split + 4, want);
        return answer;
      }
    }
    // The overload with an error code is used because a close by the host is a result to examine
    // here, not a failure of the test.
    const auto n = socket.read_some(asio::buffer(buffer), error);
    if (error) {
      answer.closed = true;
      // Without a complete header block the raw bytes become the head, so an empty head proves
      // that the host sent nothing at all.
      if (split == std::string::npos) answer.head = data;
      return answer;
    }
    data.append(buffer.data(), n);
  }
}

// A request as the application window sends it, naming the host's own address and port.
std::string request(std::uint16_t port, const std::string& method, const std::string& target,
                    const std::string& extra = "") {
  // `extra` must consist of whole header lines, each with its own line end, because the blank line
  // that ends the headers follows it directly.
  std::string text = method;
  text.append(" ").append(target).append(" HTTP/1.1\r\nHost: 127.0.0.1:");
  text.append(std::to_string(port)).append("\r\n").append(extra).append("\r\n");
  return text;
}

std::string get(std::uint16_t port, const std::string& target, const std::string& extra = "") {
  return request(port, "GET", target, extra);
}

TEST(HostProcessTest, VersionPrintsOnlyItsLine) {
  asio::io_context io;
  // This acceptor keeps the port taken for the whole test, so exit status 0 shows that the version
  // is printed without binding the port.
  tcp::acceptor held(io, {asio::ip::make_address_v4("127.0.0.1"), 0});
  HostProcess host(ZELVORA_HOST_BINARY,
                   {"-version", "-port", std::to_string(held.local_endpoint().port())});
  EXPECT_EQ(host.wait(), 0);
  EXPECT_EQ(host.out(), "Zelvora v1.0\n");
  EXPECT_EQ(host.err(), "");
}

TEST(HostProcessTest, OptionErrorsAndHelp) {
  struct Case {
    std::vector<std::string> args;
    int status;
    // Expected start of standard error. The help cases leave it empty, which matches any text, and
    // rely on the checks for the usage text.
    const char* problem;
  };
  const Case cases[] = {
      {{"-bogus"}, 2, "flag provided but not defined: -bogus\n"},
      {{"-port=abc", "-headless"}, 2, "invalid value \"abc\" for flag -port: parse error\n"},
      {{"-h"}, 0, ""},
      {{"--help"}, 0, ""},
  };
  for (const auto& c : cases) {
    HostProcess host(ZELVORA_HOST_BINARY, c.args);
    EXPECT_EQ(host.wait(), c.status) << c.args[0];
    EXPECT_TRUE(host.err().starts_with(c.problem)) << host.err();
    EXPECT_NE(host.err().find("Usage of zelvora:"), std::string::npos);
    EXPECT_NE(host.err().find("(default 47821)"), std::string::npos);
    EXPECT_EQ(host.out(), "");
  }
}

TEST(HostProcessTest, BindFailures) {
  asio::io_context io;
  tcp::acceptor held(io, {asio::ip::make_address_v4("127.0.0.1"), 0});
  const std::string port = std::to_string(held.local_endpoint().port());

  HostProcess headless(ZELVORA_HOST_BINARY, {"-headless", "-port", port});
  EXPECT_EQ(headless.wait(), 1);
  EXPECT_TRUE(headless.err().starts_with("Zelvora failed to bind 127.0.0.1:" + port + ": "))
      << headless.err();

  // Without -headless, port 0 is refused even though the system could pick a free port.
  HostProcess fixedPort(ZELVORA_HOST_BINARY, {"-port=0"});
  EXPECT_EQ(fixedPort.wait(), 1);
  EXPECT_NE(fixedPort.err().find("Zelvora port bind error (0): ephemeral port 0 is only "
                                 "permitted in -headless mode\n"),
            std::string::npos);
  // The text for the message box is expected on standard error as well, after the plain error
  // line.
  EXPECT_NE(fixedPort.err().find("بدون المنفذ المحلي الثابت 47821 حفاظاً"), std::string::npos);

  HostProcess tooLarge(ZELVORA_HOST_BINARY, {"-port=70000"});
  EXPECT_EQ(tooLarge.wait(), 1);
  EXPECT_NE(tooLarge.err().find("Zelvora port bind error (70000): invalid TCP port: 70000"),
            std::string::npos);
  EXPECT_NE(tooLarge.err().find("المنفذ المحلي 70000 قيد الاستخدام"), std::string::npos);

  // Graphical mode retries a taken port for about 3 s before it gives up.
  const auto started = std::chrono::steady_clock::now();
  HostProcess graphical(ZELVORA_HOST_BINARY, {"-port", port});
  EXPECT_EQ(graphical.wait(), 1);
  // 15 retries of 200 ms come to 3000 ms, and the bound leaves 100 ms of slack. The clock starts
  // before the process does, so a slow start can only lengthen the measured time.
  EXPECT_GE(std::chrono::steady_clock::now() - started, 2900ms);
  EXPECT_NE(graphical.err().find("Zelvora port bind error (" + port + "): listen tcp"),
            std::string::npos);
  EXPECT_NE(graphical.err().find("يرجى إغلاق البرنامج الذي يستخدم المنفذ " + port),
            std::string::npos);
}

TEST(HostProcessTest, HeadlessServesAndStopsOnSigterm) {
  HostProcess host(ZELVORA_FIXTURE_BINARY, {"-headless", "-port", "0"});
  const std::string ready = host.readLine();
  const auto port = portOf(ready);

  // A request whose headers never finish is dropped after the 10 s header time; it runs
  // beside the other checks.
  std::thread stalled([port] {
    // The request lacks the blank line that would end its headers. The host allows 10 s for them,
    // and the bound of 9 s leaves room for timer differences.
    const auto started = std::chrono::steady_clock::now();
    const HttpAnswer answer = roundTrip(port, "GET / HTTP/1.1\r\nX-Slow: ");
    EXPECT_TRUE(answer.closed);
    EXPECT_EQ(answer.head, "");
    EXPECT_GE(std::chrono::steady_clock::now() - started, 9s);
  });

  const HttpAnswer record = roundTrip(port, get(port, "/__zv_desktop.json"));
  EXPECT_EQ(record.body, R"({"desktop":true,"version":"1.0","port":)" + std::to_string(port) + "}");

  // The fixture tree has no file at this path, so the answer is the index page, with the meta tag
  // inserted behind its unusually written head tag.
  const HttpAnswer page = roundTrip(port, get(port, "/driver/route"));
  EXPECT_TRUE(page.head.starts_with("HTTP/1.1 200 OK\r\n"));
  EXPECT_NE(page.body.find("<HEAD data-x=\"1\">\n    <meta name=\"zv-desktop\" content=\"1\" />"),
            std::string::npos);
  // The length must count the inserted tag too, so it is compared with the body just received and
  // not with the file in the tree.
  const HttpAnswer head = roundTrip(port, request(port, "HEAD", "/"), true);
  EXPECT_EQ(head.header("Content-Length"), std::to_string(page.body.size()));
  EXPECT_EQ(head.header("Cache-Control"), "no-store, no-cache, must-revalidate");

  // A range read from the multi-megabyte archive.
  const std::uint64_t start = 2'000'000;
  const HttpAnswer range = roundTrip(
      port,
      get(port, "/" + std::string(zelvora::fixture::kArchiveName),
          "Range: bytes=" + std::to_string(start) + "-" + std::to_string(start + 16383) + "\r\n"));
  EXPECT_TRUE(range.head.starts_with("HTTP/1.1 206 Partial Content\r\n"));
  // Both ends of a range are inclusive: 2016383 - 2000000 + 1 = 16384 bytes.
  EXPECT_EQ(range.header("Content-Range"),
            "bytes 2000000-2016383/" + std::to_string(zelvora::fixture::kArchiveSize));
  EXPECT_EQ(range.header("Content-Type"), "application/vnd.pmtiles");
  ASSERT_EQ(range.body.size(), 16384U);
  // The first byte must be (2000000 * 131 + 3906) & 0xFF = 194. A read that began one byte too
  // late would start with 69 instead.
  for (std::uint64_t i = 0; i < range.body.size(); ++i) {
    ASSERT_EQ(range.body[i], zelvora::fixture::archiveByte(start + i)) << i;
  }
  const HttpAnswer whole =
      roundTrip(port, get(port, "/" + std::string(zelvora::fixture::kArchiveName)));
  ASSERT_EQ(whole.body.size(), zelvora::fixture::kArchiveSize);
  EXPECT_EQ(whole.body[zelvora::fixture::kArchiveSize - 1],
            zelvora::fixture::archiveByte(zelvora::fixture::kArchiveSize - 1));

  // Revalidation of an asset answers 304.
  const std::string asset = "/" + std::string(zelvora::fixture::kAssetName);
  // The date from this answer goes back unchanged in the second request, which makes the copy
  // count as current.
  const HttpAnswer first = roundTrip(port, get(port, asset));
  EXPECT_EQ(first.header("Cache-Control"), "public, max-age=31536000, immutable");
  const HttpAnswer again = roundTrip(
      port, get(port, asset, "If-Modified-Since: " + first.header("Last-Modified") + "\r\n"));
  EXPECT_TRUE(again.head.starts_with("HTTP/1.1 304 Not Modified\r\n"));
  EXPECT_EQ(again.body, "");

  // The fixture tree does contain this file, so the 404 shows that the path is blocked and not
  // merely absent.
  EXPECT_TRUE(roundTrip(port, get(port, "/downloads/setup.exe")).head.starts_with("HTTP/1.1 404"));
  EXPECT_EQ(roundTrip(port, get(port, "/missing.png")).body,
            "<!doctype html><title>fixture not found</title>\n");

  // 17 KiB of headers are refused, not served.
  const HttpAnswer big = roundTrip(
      port, get(port, "/", "X-Big: " + std::string(std::size_t{17} * 1024, 'a') + "\r\n"));
  // The value alone has 17 * 1024 = 17408 bytes, more than the limit of 16384 for the whole header
  // block.
  EXPECT_TRUE(big.head.starts_with("HTTP/1.1 431")) << big.head;

  // A page elsewhere whose name was rebound to 127.0.0.1 sends that name: it reads nothing.
  std::string foreign = "GET /__zv_desktop.json HTTP/1.1\r\nHost: rebound.example:";
  foreign.append(std::to_string(port)).append("\r\n\r\n");
  const HttpAnswer rebound = roundTrip(port, foreign);
  EXPECT_TRUE(rebound.head.starts_with("HTTP/1.1 421")) << rebound.head;
  EXPECT_EQ(rebound.body, "Misdirected Request\n");

  // The stalled connection needs a running host for about 10 s. Stopping the host first would
  // close it early and break the 9 s bound.
  stalled.join();
  host.terminate();
  EXPECT_EQ(host.wait(), 0);
  EXPECT_EQ(host.out(), ready);  // the ready line is all there is on standard output
  EXPECT_EQ(host.err(), "");
}

// Elsewhere than Windows, graphical mode has no window to own: the host serves on its fixed
// port, prints no ready line and stays until a signal ends it.
TEST(HostProcessTest, GraphicalModeWithoutWindowsServesUntilASignal) {
  // Graphical mode refuses port 0, so the system picks a free number for the probe, whose scope
  // ends before the host starts and needs the port.
  std::uint16_t port = 0;
  {
    asio::io_context io;
    tcp::acceptor probe(io, {asio::ip::make_address_v4("127.0.0.1"), 0});
    port = probe.local_endpoint().port();
  }
  HostProcess host(ZELVORA_HOST_BINARY, {"-port", std::to_string(port)});
  HttpAnswer record;
  // With no ready line to wait for, the test tries to connect up to 100 times with 50 ms between
  // refusals, about 5 s in all.
  for (int attempt = 0; attempt < 100 && record.body.empty(); ++attempt) {
    try {
      record = roundTrip(port, get(port, "/__zv_desktop.json"));
    } catch (const boost::system::system_error&) {
      std::this_thread::sleep_for(50ms);
    }
  }
  EXPECT_EQ(record.body, R"({"desktop":true,"version":"1.0","port":)" + std::to_string(port) + "}");
  host.terminate();
  EXPECT_EQ(host.wait(), 0);
  EXPECT_EQ(host.out(), "");
}

TEST(HostProcessTest, SeveralHeadlessCopiesRunSideBySide) {
  HostProcess first(ZELVORA_HOST_BINARY, {"-headless", "-port=0"});
  // The second copy uses the other spellings: two dashes, the value as a separate argument, and
  // --no-browser for headless mode. Headless copies skip the single-instance check, and port 0
  // gives each its own port.
  HostProcess second(ZELVORA_HOST_BINARY, {"--no-browser", "--port", "0"});
  const auto firstPort = portOf(first.readLine());
  const auto secondPort = portOf(second.readLine());
  EXPECT_NE(firstPort, secondPort);
  for (const auto port : {firstPort, secondPort}) {
    EXPECT_TRUE(roundTrip(port, get(port, "/")).head.starts_with("HTTP/1.1 200 OK"));
  }
  first.terminate();
  second.terminate();
  EXPECT_EQ(first.wait(), 0);
  EXPECT_EQ(second.wait(), 0);
}

}  // namespace
