/*
 * Serves the page's calls, which arrive as requests on a custom URI scheme, and sends events back
 * by running script in the page. serve checks caller, method and body in that order, then either
 * answers a framework operation at once or hands the call to the core's handler with a responder
 * that may answer later from another thread. Subscriptions made through framework_call are what
 * emit matches against. Answers and events that start on other threads are posted to the main
 * thread through the loop.
 */
#include "platform/gtk/command_channel.hpp"

#include <libsoup/soup.h>

#include <atomic>
#include <cmath>
#include <memory>

#include "base/text/ascii.hpp"
#include "platform/call_args.hpp"
#include "platform/channel_request.hpp"
#include "platform/gtk/gtk_loop.hpp"
#include "platform/gtk/web_response.hpp"
#include "platform/gtk/webkit_library.hpp"

namespace dicewick::platform::gtk {

namespace {

std::string own_page_prefix() { return std::string(platform::kPageOrigin) + "/"; }

HeaderList cors_headers() {
  return {{"Access-Control-Allow-Origin", std::string(platform::kPageOrigin)},
          {"Cache-Control", "no-store"},
          {"Vary", "Origin"}};
}

// Errors go out as 400 with the text as a JSON string, so the page can tell them from results by
// status; a Json body is already serialised and is sent as it is.
void answer(WebKitURISchemeRequest* request, const platform::Answer& result) {
  switch (result.kind) {
    case platform::Answer::Kind::Null: finish_request(request, 200, "application/json", "null", cors_headers()); break;
    case platform::Answer::Kind::Json:
      finish_request(request, 200, "application/json", result.body, cors_headers());
      break;
    case platform::Answer::Kind::Bytes:
      finish_request(request, 200, "application/octet-stream", result.body, cors_headers());
      break;
    case platform::Answer::Kind::Error:
      finish_request(request, 400, "application/json", to_compact(Json(result.body)), cors_headers());
      break;
  }
}

void refuse(WebKitURISchemeRequest* request, unsigned status, const std::string& text) {
  finish_request(request, status, "application/json", to_compact(Json(text)), cors_headers());
}

// The body, cut short once it is larger than the channel takes (the call
// is then refused for its size).
std::string read_body(WebKitURISchemeRequest* request) {
  std::string body;
  GInputStream* stream = webkit().uri_scheme_request_get_http_body(request);
  if (!stream) return body;
  char chunk[65536];
  // The limit is tested before each chunk, so the body can pass it by up to one chunk, 65536
  // bytes. The excess is kept, since it is what shows the call to be too large.
  while (body.size() <= kMaxChannelBody) {
    gsize read = 0;
    if (!g_input_stream_read_all(stream, chunk, sizeof chunk, &read, nullptr, nullptr)) break;
    body.append(chunk, read);
    // A successful read_all fills the chunk unless the stream ends, so a short read means the end.
    if (read < sizeof chunk) break;
  }
  g_object_unref(stream);
  return body;
}

std::map<std::string, std::string> request_headers(WebKitURISchemeRequest* request) {
  std::map<std::string, std::string> out;
  SoupMessageHeaders* headers = webkit().uri_scheme_request_get_http_headers(request);
  if (!headers) return out;
  SoupMessageHeadersIter iter;
  webkit().soup_message_headers_iter_init(&iter, headers);
  const char* name = nullptr;
  const char* value = nullptr;
  while (webkit().soup_message_headers_iter_next(&iter, &name, &value)) {
    // Names are lowered so that a lookup such as "origin" works for any spelling; a repeated name
    // is joined, so a then b becomes "a, b".
    auto& slot = out[text::ascii_lower(name)];
    slot = slot.empty() ? value : slot + ", " + value;
  }
  return out;
}

Result<std::uint64_t> whole_number(const platform::Call& call, std::string_view key) {
  auto number = platform::required_number(call, key);
  if (!number) return number.error();
  double value = number.value();
  // Written as !(value >= 0) so that NaN is refused too. The upper bound is 2^53 - 1, up to which
  // a double holds every whole number exactly; 3.5 fails because its floor is 3.
  if (!(value >= 0) || value > 9007199254740991.0 || std::floor(value) != value) {
    return make_error(platform::invalid_args_text(call.name, key, "expected a whole number"));
  }
  return static_cast<std::uint64_t>(value);
}

// A kept channel request, finished exactly once on the main thread: with the
// command's answer, or with an error when the command let go of its
// responder without answering (the page's call must not hang).
class PendingRequest {
 public:
  // Takes its own reference, since the request must stay alive after serve returns; the work in
  // finish drops it.
  PendingRequest(WebKitURISchemeRequest* request, EventLoop& loop)
      : request_(reinterpret_cast<WebKitURISchemeRequest*>(g_object_ref(request))), loop_(loop) {}
  // Runs when the last copy of the responder goes; after a real answer request_ is already null
  // and this does nothing.
  ~PendingRequest() { finish(platform::Answer::error("the command ended without an answer")); }
  PendingRequest(const PendingRequest&) = delete;
  PendingRequest& operator=(const PendingRequest&) = delete;

  void finish(platform::Answer result) {
    // The exchange lets one caller win when two threads finish at once; later ones see null and
    // leave.
    WebKitURISchemeRequest* request = request_.exchange(nullptr);
    if (!request) return;
    auto work = [request, result = std::move(result)] {
      answer(request, result);
      g_object_unref(request);
    };
    if (GtkEventLoop::on_main_thread()) {
      work();
    } else {
      loop_.run_on_main(std::move(work));
    }
  }

 private:
  std::atomic<WebKitURISchemeRequest*> request_;
  EventLoop& loop_;
};

}  // namespace

bool shows_own_page(WebKitWebView* view) {
  const char* uri = view ? webkit().web_view_get_uri(view) : nullptr;
  return uri && std::string_view(uri).starts_with(own_page_prefix());
}

// The channel is passed as a bare pointer with no destroy notify, so it must outlive the scheme's
// use in the context.
void CommandChannel::register_scheme(WebKitWebContext* context) {
  webkit().web_context_register_uri_scheme(context, std::string(platform::kChannelScheme).c_str(), on_request, this,
                                           nullptr);
}

void CommandChannel::on_request(WebKitURISchemeRequest* request, gpointer self) {
  static_cast<CommandChannel*>(self)->serve(request);
}

void CommandChannel::serve(WebKitURISchemeRequest* request) {
  // Only the program's own page in the program's own view may call.
  WebKitWebView* caller = webkit().uri_scheme_request_get_web_view(request);
  auto headers = request_headers(request);
  auto origin = headers.find("origin");
  // A missing Origin header is let through, leaving the view and page checks to decide.
  bool own_origin = origin == headers.end() || origin->second == platform::kPageOrigin;
  if (!caller || caller != view_ || !shows_own_page(caller) || !own_origin) {
    refuse(request, 403, "the caller is not the program's page");
    return;
  }
  const char* method = webkit().uri_scheme_request_get_http_method(request);
  std::string_view verb = method ? method : "";
  // The browser sends this preflight before a cross-origin POST that carries the slot header, and
  // holds the POST back if the answer does not allow it.
  if (verb == "OPTIONS") {
    auto allowed = cors_headers();
    allowed.push_back({"Access-Control-Allow-Methods", "POST"});
    allowed.push_back({"Access-Control-Allow-Headers", "Content-Type, slot"});
    allowed.push_back({"Access-Control-Max-Age", "600"});
    finish_request(request, 204, "text/plain", "", allowed);
    return;
  }
  if (verb != "POST") {
    refuse(request, 405, "the command channel takes POST requests only");
    return;
  }

  const char* path = webkit().uri_scheme_request_get_path(request);
  auto read = read_call(path ? path : "", std::move(headers), read_body(request));
  if (!read) {
    refuse(request, 400, read.error().message);
    return;
  }
  platform::Call call = std::move(read).value();
  call.window_label = window_label_;
  const std::string name = call.name;

  // Framework names never reach the core's handler; an unknown one is refused here.
  if (platform::is_framework_name(name)) {
    auto op = platform::framework_op(name);
    if (!op) {
      refuse(request, 400, "Command " + name + " not allowed");
      return;
    }
    answer(request, framework_call(*op, call));
    return;
  }

  // std::function needs a copyable target, so the request sits behind a shared_ptr that each copy
  // of the responder's callback shares.
  auto pending = std::make_shared<PendingRequest>(request, loop_);
  call.responder =
      std::make_shared<platform::Responder>([pending](platform::Answer result) { pending->finish(std::move(result)); });
  // Kept because the call is moved into the handler; a missing handler counts as not handled too.
  auto responder = call.responder;
  bool handled = handler_ && handler_(std::move(call));
  if (!handled) responder->resolve(platform::Answer::error(platform::not_found_text(name)));
}

platform::Answer CommandChannel::framework_call(platform::FrameworkOp op, const platform::Call& call) {
  using platform::FrameworkOp;
  switch (op) {
    case FrameworkOp::AppVersion: return platform::Answer::json(Json(version_));
    case FrameworkOp::ClipboardWriteText: {
      auto text = platform::required_string(call, "text");
      if (!text) return platform::Answer::error(text.error().message);
      auto written = clipboard_.write_text(text.value());
      return written ? platform::Answer::null() : platform::Answer::error(written.error().message);
    }
    case FrameworkOp::EventListen: {
      auto event = platform::required_string(call, "event");
      if (!event) return platform::Answer::error(event.error().message);
      auto target = platform::optional_string(call, "target");
      if (!target) return platform::Answer::error(target.error().message);
      auto handler = whole_number(call, "handler");
      if (!handler) return platform::Answer::error(handler.error().message);
      return platform::Answer::json(Json(subscriptions_.listen(event.value(), target.value(), handler.value())));
    }
    case FrameworkOp::EventUnlisten: {
      auto event = platform::required_string(call, "event");
      if (!event) return platform::Answer::error(event.error().message);
      auto id = whole_number(call, "eventId");
      if (!id) return platform::Answer::error(id.error().message);
      subscriptions_.unlisten(event.value(), id.value());
      return platform::Answer::null();
    }
    case FrameworkOp::OpenerOpenUrl: {
      auto url = platform::required_string(call, "url");
      if (!url) return platform::Answer::error(url.error().message);
      auto opened = opener_.open_url(url.value());
      return opened ? platform::Answer::null() : platform::Answer::error(opened.error().message);
    }
  }
  return platform::Answer::error("Command " + call.name + " not allowed");
}

// Off the main thread, success means only that the event was queued: the repeated call's own
// result is dropped, and the channel must still be alive when it runs.
Status CommandChannel::emit(const std::string& event, const Json& payload) {
  if (!view_) return make_error("window not found");
  if (!GtkEventLoop::on_main_thread()) {
    // The view is touched on the main thread only.
    if (!loop_.run_on_main([this, event, payload] { (void)emit(event, payload); })) {
      return make_error("the event loop is gone");
    }
    return {};
  }
  if (!shows_own_page(view_)) return {};  // a foreign page hears nothing
  for (const auto& subscription : subscriptions_.matching(event, window_label_)) {
    const std::string script = dispatch_script(subscription, payload);
    // No callback is given, so a script that fails in the page goes unnoticed here; -1 tells
    // WebKit that the script is null-terminated.
    webkit().web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  return {};
}

}  // namespace dicewick::platform::gtk
