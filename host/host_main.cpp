/*
 * Carries the host from its arguments to its exit status. Options and the check for a running copy
 * come first, then the loopback port is bound, and then the HTTP server works on its own threads
 * while the calling thread waits. The quit signal ties the parts together: a process signal, the
 * tray, the window lifecycle or a failed server can trigger it, and the waiting thread then shuts
 * everything down in a fixed order. Headless mode takes the same path without the instance check,
 * window and tray, and prints a ready line instead.
 */
#include "host/host_main.h"

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <thread>

#include "host/build_time.h"
#include "host/desktop_lifecycle.h"
#include "host/http_server.h"
#include "host/listener.h"
#include "host/options.h"
#include "host/quit_signal.h"
#include "platform/platform.h"
#include "server/server.h"

namespace zelvora::host {

namespace {

namespace asio = boost::asio;
using std::chrono::milliseconds;

constexpr const char* kTitle = "Zelvora";
constexpr int kSignalAttempts = 10;
constexpr milliseconds kSignalRetryDelay{100};
constexpr int kBindRetries = 15;
constexpr milliseconds kBindRetryDelay{200};
constexpr milliseconds kShutdownDeadline{5000};
constexpr milliseconds kCloseWindowsGrace{1500};

std::string fixedPortMessage() {
  return "لا يمكن تشغيل Zelvora في الوضع الرسومي بدون المنفذ المحلي الثابت " +
         std::to_string(kDefaultPort) + " حفاظاً على بياناتك المحلية.";
}

std::string portInUseMessage(std::int64_t port) {
  const std::string number = std::to_string(port);
  return "المنفذ المحلي " + number +
         " قيد الاستخدام من برنامج آخر.\n\nلحماية بياناتك المحلية والفواتير المحفوظة دون "
         "إنترنت، لا يمكن تغيير المنفذ تلقائياً.\nيرجى إغلاق البرنامج الذي يستخدم المنفذ " +
         number + " ثم إعادة تشغيل Zelvora.";
}

// A second graphical copy asks the first to show its window and leaves.
void handOverToRunningCopy() {
  platform::AllowForegroundActivation();
  // The running copy may still be starting and not yet reachable, so the request is repeated for
  // about 10 * 100 ms = 1 s. After that this copy gives up silently; the caller exits with 0 in
  // both cases.
  for (int attempt = 0; attempt < kSignalAttempts; ++attempt) {
    if (platform::SignalExistingInstance()) return;
    std::this_thread::sleep_for(kSignalRetryDelay);
  }
}

// Turns the first SIGINT or SIGTERM into the quit signal.
class SignalWatcher {
 public:
  // The wait is queued before the thread starts, because run() returns at once when it has nothing
  // to do. It is not queued again, so a second signal has no further effect while the watcher
  // lives.
  explicit SignalWatcher(QuitSignal& quit) : signals_(io_, SIGINT, SIGTERM) {
    signals_.async_wait([&quit](const boost::system::error_code& error, int) {
      // A cancelled wait also reaches this handler, with an error, and must not count as a wish to
      // quit.
      if (!error) quit.Trigger();
    });
    thread_ = std::thread([this] { io_.run(); });
  }
  // The pending wait would keep run() going, so it is stopped before the join; destroying a thread
  // that is still joinable would end the process.
  ~SignalWatcher() {
    io_.stop();
    thread_.join();
  }
  SignalWatcher(const SignalWatcher&) = delete;
  SignalWatcher& operator=(const SignalWatcher&) = delete;

 private:
  asio::io_context io_;
  asio::signal_set signals_;
  std::thread thread_;
};

// The lifecycle hears of the end first, then the server gets up to 5 s for active requests, and
// the tray goes last. Headless mode passes null for both window parts.
void gracefulShutdown(HttpServer& httpSrv, platform::TrayHandle* tray,
                      desktopLifecycle* lifecycle) {
  if (lifecycle != nullptr) lifecycle->BeginShutdown(kCloseWindowsGrace);
  httpSrv.Shutdown(kShutdownDeadline);
  if (tray != nullptr) tray->Close();
}

}  // namespace

int runHost(std::span<const std::string> args, const server::FileTree& embedded) {
  platform::UseUntranslatedStandardOutput();
  const ParsedOptions parsed = parseOptions(args);
  switch (parsed.status) {
    case ParsedOptions::Status::kHelp:
      std::cerr << usageText();
      return 0;
    case ParsedOptions::Status::kBadOption:
      std::cerr << parsed.problem << "\n" << usageText();
      return 2;
    case ParsedOptions::Status::kRun:
      break;
  }
  const Options& options = parsed.options;
  // Answered before the instance check and the bind, so it works beside a running copy and with a
  // taken port.
  if (options.version) {
    std::cout << "Zelvora v" << kAppVersion << "\n" << std::flush;
    return 0;
  }
  const bool headless = options.headlessMode();

  // Stays empty in headless mode and also when the check itself fails; the start then goes on
  // without the guard.
  std::function<void()> releaseSingleInstance;
  if (!headless) {
    auto instance = platform::AcquireSingleInstance();
    if (instance.ok()) {
      if (instance.value().alreadyRunning) {
        handOverToRunningCopy();
        return 0;
      }
      releaseSingleInstance = std::move(instance.value().release);
    }
  }

  asio::io_context io;
  auto listener = listenLoopback(io, options.port, headless, kBindRetries, kBindRetryDelay);
  if (!listener) {
    const std::string& reason = listener.error().message;
    if (headless) {
      std::cerr << "Zelvora failed to bind 127.0.0.1:" << options.port << ": " << reason << "\n";
      return 1;
    }
    std::cerr << "Zelvora port bind error (" << options.port << "): " << reason << "\n";
    platform::ShowErrorMessageBox(kTitle, listener.error().code == kEphemeralPortError
                                              ? fixedPortMessage()
                                              : portInUseMessage(options.port));
    return 1;
  }
  // Read back from the listener, because with port 0 the real number is known only after the bind.
  const auto port = static_cast<std::int32_t>(listener.value().local_endpoint().port());

  auto webFS = embedded.subTree("web");
  if (!webFS) {
    // Frees the port before the error is shown.
    listener.value().close();
    std::cerr << "Zelvora embedded web filesystem error: open web: file does not exist\n";
    if (!headless) {
      platform::ShowErrorMessageBox(kTitle,
                                    "تعذر تحميل ملفات التطبيق المدمجة. يرجى إعادة تنزيل البرنامج.");
    }
    return 1;
  }

  // The server's handler keeps a reference to this object, so it is declared before httpSrv and
  // destroyed after it.
  const auto assetServer = server::Server::New(std::move(webFS), kAppVersion, port,
                                               buildTime(platform::ExecutablePath()));
  QuitSignal quit;

  HttpServerSettings settings;
  // hardware_concurrency() may return 0 when the count is unknown, which gives 2 threads; 16 cores
  // give 4.
  settings.threads = std::clamp(std::thread::hardware_concurrency(), 2U, 4U);
  HttpServer httpSrv(
      io,
      [&assetServer](const server::Request& request) { return assetServer->ServeHTTP(request); },
      settings);
  httpSrv.Start(std::move(listener.value()));
  // Wait() returns only when serving ends. After a failed accept the quit signal must be triggered
  // here, or the calling thread would keep waiting for a server that no longer accepts.
  std::thread servingTask([&] {
    auto served = httpSrv.Wait();
    if (!served) {
      std::cerr << "Zelvora HTTP server error: " << served.error().message << "\n";
      quit.Trigger();
    }
  });
  SignalWatcher signalWatcher(quit);

  const std::string appURL = "http://127.0.0.1:" + std::to_string(port);
  if (headless) {
    // Printed after Start(), so a reader may connect as soon as it sees the line. The flush
    // matters because output to a pipe is buffered.
    std::cout << "READY " << appURL << "\n" << std::flush;
    quit.Wait();
    gracefulShutdown(httpSrv, nullptr, nullptr);
    servingTask.join();
    return 0;
  }

  const auto lifecycle =
      newDesktopLifecycle(appURL, platformWindowOps(), quit, [&quit] { quit.Trigger(); });
  const std::string tip = std::string("Zelvora — الإصدار ") + kAppVersion;
  auto tray = platform::StartTray(
      tip, [&lifecycle] { lifecycle->OpenOrFocus(); }, [&quit] { quit.Trigger(); });
  lifecycle->LaunchInitial();
  quit.Wait();
  gracefulShutdown(httpSrv, tray.get(), lifecycle.get());
  // The shutdown before this makes Wait() return, without which the join would block.
  servingTask.join();
  // Released last, when the port is free again, so that a new copy that gets past the instance
  // check does not meet a port still held by this one.
  if (releaseSingleInstance) releaseSingleInstance();
  return 0;
}

}  // namespace zelvora::host
