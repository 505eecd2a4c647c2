#pragma once
// The page's command channel: one POST per call to the channel scheme.
//
// Wire format (the page's transport follows it):
//   Call:   POST dicewick-ipc://localhost/<percent-encoded command name>
//           Content-Type: application/json         body: the argument object ({} when none)
//           Content-Type: application/octet-stream body: raw bytes (save_tray_image, save_sound),
//                                                  plus request headers such as `slot`
//   Answer: 200 application/json          the compact JSON value (null for nothing)
//           200 application/octet-stream  raw bytes, possibly empty
//           400 application/json          the error text as a JSON string
//           403 application/json          the caller is not the program's own page
//   Framework operations, answered here and never dispatched:
//           plugin:app|version {} -> "1.0.1"
//           plugin:clipboard|write_text {"text"} -> null
//           plugin:event|listen {"event", "target" (label or null), "handler" (number)} -> subscription id
//           plugin:event|unlisten {"event", "eventId"} -> null
//           plugin:opener|open_url {"url"} -> null, or an error for addresses outside the allowed sites
//           any other "plugin:" name -> 400 "Command <name> not allowed"
//   Events: window.__dicewickDispatch(handler, {"event", "id", "payload"}) per matching subscription.
//
// Calls are served only while the requesting view shows the program's own
// page (dicewick-app://localhost/); the cross-origin preflight is answered
// for that origin alone. Requests of task commands are kept and finished
// later on the main thread, whichever thread resolved them.
#include <webkit2/webkit2.h>

#include <string>

#include "platform/channel_events.hpp"
#include "platform/context.hpp"
#include "platform/event_loop.hpp"
#include "platform/framework.hpp"
#include "platform/services.hpp"

namespace dicewick::platform::gtk {

// True when the view's current page is the program's own.
bool shows_own_page(WebKitWebView* view);

class CommandChannel {
 public:
  // `version` is the answer to plugin:app|version.
  CommandChannel(EventLoop& loop, Clipboard& clipboard, Opener& opener, std::string version)
      : loop_(loop), clipboard_(clipboard), opener_(opener), version_(std::move(version)) {}

  void set_handler(CommandHandler handler) { handler_ = std::move(handler); }
  // The one view whose calls are served.
  void set_view(WebKitWebView* view, std::string window_label) {
    view_ = view;
    window_label_ = std::move(window_label);
  }

  // Registers the channel scheme on `context`.
  void register_scheme(WebKitWebContext* context);

  // Sends an event to the view's page, to every subscription that hears it.
  Status emit(const std::string& event, const Json& payload);

  // The page went away (reload or navigation): its subscriptions go too.
  void forget_page() { subscriptions_.clear(); }

 private:
  static void on_request(WebKitURISchemeRequest* request, gpointer self);
  void serve(WebKitURISchemeRequest* request);
  platform::Answer framework_call(platform::FrameworkOp op, const platform::Call& call);

  EventLoop& loop_;
  Clipboard& clipboard_;
  Opener& opener_;
  std::string version_;
  CommandHandler handler_;
  WebKitWebView* view_ = nullptr;
  std::string window_label_;
  EventSubscriptions subscriptions_;
};

}  // namespace dicewick::platform::gtk
