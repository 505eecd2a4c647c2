#pragma once
// The popover: an undecorated, keep-above GtkWindow holding the web view that
// shows the embedded page; the window is made first, the view just after.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/context.hpp"
#include "platform/framework.hpp"
#include "platform/gtk/command_channel.hpp"
#include "platform/gtk/focus_grab_watch.hpp"
#include "platform/window.hpp"

namespace dicewick::platform::gtk {

// The web context with the page and channel schemes registered, secure and
// CORS-enabled, and automation allowed when asked for.
WebKitWebContext* make_web_context(const platform::Context& context, CommandChannel& channel, bool automation);

class PopoverWindow final : public Window {
 public:
  struct Options {
    platform::WindowRecord record;
    std::string product_name;  // how the window names itself to an automation session
    bool automation = false;
    Opener* opener = nullptr;
    std::function<void()> on_close;  // the automation session closed the view
  };

  // The window alone: cheap, so start-up can show the tray icon before it
  // pays for WebKit. The view follows with attach_view.
  PopoverWindow(CommandChannel& channel, Options options, WindowEventHandler on_event);
  ~PopoverWindow() override;

  // Makes the web view in the window and loads the page (once).
  void attach_view(WebKitWebContext* context);

  std::string label() const override { return options_.record.label; }
  Result<bool> is_visible() override;
  Result<bool> is_focused() override;
  Status show() override;
  Status hide() override;
  Status focus() override;
  Status set_outer_position(std::int32_t x, std::int32_t y) override;
  Status set_size(std::uint32_t width, std::uint32_t height) override;
  Status emit(const std::string& event, const Json& payload) override;

  WebKitWebView* view() const { return view_; }
  // Shows and presents the window for a WebDriver session; returns the view.
  WebKitWebView* present_for_automation();

 private:
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  double scale() const;

  CommandChannel& channel_;
  Options options_;
  WindowEventHandler on_event_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  gint view_width_ = 0;  // the view's size, kept for a view made later
  gint view_height_ = 0;
  // Popover module: keyboard grabs are no focus changes of ours.
  std::unique_ptr<FocusGrabWatch> grab_watch_;
};

}  // namespace dicewick::platform::gtk
