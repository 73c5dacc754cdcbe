/*
 * Connects the asset server's handler to the shared connection layer. Each message is copied into
 * a plain request, handled on the thread that received it, and the planned response is turned back
 * into wire form. Start() builds the state and the threads and must precede Wait(), which blocks
 * until an accept failure or Shutdown() records the end under the mutex. Shutdown() drains, stops
 * the io_context and joins the threads.
 */
#include "host/http_server.h"

#include <boost/asio/executor_work_guard.hpp>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#include "common/http/server.h"
#include "server/http_date.h"
#include "server/server.h"

namespace zelvora::host {

namespace {

namespace asio = boost::asio;
namespace bhttp = boost::beast::http;
using asio::ip::tcp;

// The planned pieces go out as they are; the views point into the embedded tree.
static_assert(std::is_same_v<server::BodyPiece, http::BodyPiece>);

http::Limits limitsOf(const HttpServerSettings& settings) {
  http::Limits limits;
  limits.maxHeaderBytes = settings.maxHeaderBytes;
  limits.headerTimeout = settings.headerReadTimeout;
  limits.readTimeout = settings.headerReadTimeout;  // bodies are not read: headers only
  limits.idleTimeout = settings.idleTimeout;
  return limits;
}

server::Request requestOf(const http::Request& message) {
  server::Request request;
  request.method = std::string(message.method_string());
  request.target = std::string(message.target());
  for (const auto& field : message) {
    // Adding field by field keeps a header that was sent twice as two entries.
    request.headers.add(std::string(field.name_string()), std::string(field.value()));
  }
  return request;
}

http::Response wireResponse(server::Response planned) {
  http::Response response;
  response.result(static_cast<unsigned>(planned.status));
  // insert() keeps repeated names as separate headers, while the set() for the date below leaves
  // exactly one Date header.
  for (auto& [name, value] : planned.headers.fields()) response.insert(name, value);
  response.body() = std::move(planned.body);
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  response.set(
      bhttp::field::date,
      server::formatHttpDate(std::chrono::duration_cast<std::chrono::seconds>(now).count()));
  return response;
}

// A request that never reached the asset server.
http::Response refusal(bhttp::status status) {
  // The handler did not run, so the security headers are added here. For 431 the body is "431
  // Request Header Fields Too Large", with a Content-Length of 35.
  server::Response response = server::withSecurityHeaders();
  std::string text = std::to_string(static_cast<unsigned>(status)) + " " +
                     std::string(bhttp::obsolete_reason(status));
  response.status = static_cast<int>(status);
  response.headers.set("Content-Type", "text/plain; charset=utf-8");
  // The size has to be taken before the text is moved into the body.
  response.headers.set("Content-Length", std::to_string(text.size()));
  response.body.emplace_back(std::move(text));
  return wireResponse(std::move(response));
}

}  // namespace

struct HttpServer::State {
  State(asio::io_context& io, const HttpServerSettings& settings, http::Service service)
      : server(io, limitsOf(settings), std::move(service)), work(io.get_executor()) {}

  http::Server server;
  // Keeps run() from returning in the threads while no connection has work pending.
  asio::executor_work_guard<asio::io_context::executor_type> work;
  std::vector<std::thread> threads;
  // Separate from `ended`: a failed accept ends serving, yet Shutdown() must still join the
  // threads.
  bool shutDown = false;

  std::mutex mu;
  std::condition_variable endedCv;
  bool ended = false;
  boost::system::error_code failure;
};

HttpServer::HttpServer(asio::io_context& io, RequestHandler handler, HttpServerSettings settings)
    : io_(io), handler_(std::move(handler)), settings_(settings) {}

HttpServer::~HttpServer() {
  // Without Start() there is nothing to stop. Otherwise active requests get no extra time, but the
  // threads are still joined.
  if (state_) Shutdown(std::chrono::milliseconds(0));
}

void HttpServer::Start(tcp::acceptor acceptor) {
  http::Service service;
  service.handle = [this](const http::Request& request, const http::Responder& responder) {
    responder.send(wireResponse(handler_(requestOf(request))));
  };
  service.refuse = refusal;
  // The state must be in place before the server starts, because the callback for the end of
  // serving uses it.
  state_ = std::make_unique<State>(io_, settings_, std::move(service));
  state_->server.start(std::move(acceptor),
                       [this](boost::system::error_code failure) { endServing(failure); });
  for (unsigned i = 0; i < std::max(1U, settings_.threads); ++i) {
    state_->threads.emplace_back([this] { io_.run(); });
  }
}

Result<Ok> HttpServer::Wait() {
  std::unique_lock lock(state_->mu);
  // The condition also covers an end that came before this call, and spurious wakeups.
  state_->endedCv.wait(lock, [this] { return state_->ended; });
  if (state_->failure) return Error{"accept tcp 127.0.0.1: " + state_->failure.message()};
  return Ok{};
}

void HttpServer::endServing(boost::system::error_code failure) {
  {
    std::lock_guard lock(state_->mu);
    // The first end counts, so the empty result from Shutdown() cannot overwrite an earlier accept
    // failure.
    if (state_->ended) return;
    state_->ended = true;
    state_->failure = failure;
  }
  state_->endedCv.notify_all();
}

void HttpServer::Shutdown(std::chrono::milliseconds deadline) {
  if (!state_ || state_->shutDown) return;
  state_->shutDown = true;
  const auto until = std::chrono::steady_clock::now() + deadline;
  // Shared with the callback, which may still report after the wait below has given up.
  auto drained = std::make_shared<std::promise<void>>();
  state_->server.drain(deadline, [drained] { drained->set_value(); });
  // Handlers that hold every thread keep the drain from reporting; the deadline holds.
  drained->get_future().wait_until(until);

  // The order matters: without the guard and with the context stopped the threads can leave run(),
  // and the remaining connections are closed once no thread can touch them. A handler that is
  // still blocked delays the join past the deadline.
  state_->work.reset();
  io_.stop();
  for (auto& thread : state_->threads) thread.join();
  state_->threads.clear();
  state_->server.closeStopped();
  endServing({});
}

}  // namespace zelvora::host
