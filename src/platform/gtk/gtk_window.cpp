#include "platform/gtk/gtk_window.hpp"

#include <gdk/gdkx.h>
// Xlib defines Status as a macro; ours is dicewick::Status.
#undef Status

#include <algorithm>
#include <cmath>
#include <span>

#include "platform/gtk/web_response.hpp"
#include "platform/gtk/webkit_library.hpp"
#include "platform/page_assets.hpp"

namespace dicewick::platform::gtk {

namespace {

std::string own_page_prefix() { return std::string(platform::kPageOrigin) + "/"; }

struct PageScheme {
  std::string csp;
  std::span<const PageFile> files;
};

void on_page_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto* scheme = static_cast<const PageScheme*>(data);
  const char* uri = webkit().uri_scheme_request_get_uri(request);
  if (!uri || !std::string_view(uri).starts_with(own_page_prefix())) {
    finish_request(request, 404, "text/plain", "not found");
    return;
  }
  const char* raw_path = webkit().uri_scheme_request_get_path(request);
  char* decoded = raw_path ? g_uri_unescape_string(raw_path, nullptr) : nullptr;
  std::string path = decoded ? decoded : "";
  g_free(decoded);
  auto asset = find_asset(scheme->files, path);
  if (!asset) {
    finish_request(request, 500, "text/plain", asset.error().message);
    return;
  }
  finish_request(request, 200, asset.value().content_type, std::move(asset.value().bytes),
                 {{"Content-Security-Policy", scheme->csp}, {"X-Content-Type-Options", "nosniff"}});
}

void make_secure(WebKitWebContext* context, std::string_view scheme) {
  WebKitSecurityManager* security = webkit().web_context_get_security_manager(context);
  std::string name(scheme);
  webkit().security_manager_register_uri_scheme_as_secure(security, name.c_str());
  webkit().security_manager_register_uri_scheme_as_cors_enabled(security, name.c_str());
}

// The X server itself fills the new part of a window that grows before anyone
// draws there, with the window's own X background; GTK leaves a toplevel's to
// its parent's, which is the window manager's frame (white in many themes).
// So the X window gets the page's colour as its own background as well.
void fill_x_background(GtkWidget* window, gpointer) {
  GdkWindow* gdk_window = gtk_widget_get_window(window);
  GdkRGBA colour{};
  if (!gdk_window || !gdk_rgba_parse(&colour, std::string(platform::kPageBackground).c_str())) return;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_set_background_rgba(gdk_window, &colour);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

// The window and the view in the page's own background colour: GTK and
// WebKit paint an area the page has not drawn yet (a window that grows, the
// moments before the first frame) in theirs, white by default.
void paint_window_background(GtkWidget* window) {
  GtkCssProvider* provider = gtk_css_provider_new();
  std::string css = "window { background-color: " + std::string(platform::kPageBackground) + "; }";
  if (gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr)) {
    gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  g_object_unref(provider);
  g_signal_connect_after(window, "realize", G_CALLBACK(fill_x_background), nullptr);
}

void paint_view_background(WebKitWebView* view) {
  GdkRGBA colour{};
  if (gdk_rgba_parse(&colour, std::string(platform::kPageBackground).c_str())) {
    webkit().web_view_set_background_color(view, &colour);
  }
}

bool is_own_address(const char* uri) { return uri && std::string_view(uri).starts_with(own_page_prefix()); }

// WebKitGTK sets metaKey only from GDK_META_MASK, which X keymaps give to
// Alt's modifier if to any; the Super (Windows) key sets GDK_SUPER_MASK and
// would reach the page as no modifier at all. The page records Super
// shortcuts from metaKey, as browsers report that key elsewhere.
gboolean on_key_event(GtkWidget*, GdkEventKey* event, gpointer) {
  if (event->state & GDK_SUPER_MASK) event->state = static_cast<GdkModifierType>(event->state | GDK_META_MASK);
  return FALSE;
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult* hit, gpointer) {
  // Only text fields and selections get a menu (cut, copy, paste); no reload
  // or navigation from the page.
  guint context = webkit().hit_test_result_get_context(hit);
  bool text = context & (WEBKIT_HIT_TEST_RESULT_CONTEXT_EDITABLE | WEBKIT_HIT_TEST_RESULT_CONTEXT_SELECTION);
  return text ? FALSE : TRUE;
}

// WebKit measures the web process's memory by reading and parsing the whole of /proc/self/smaps, by
// default every 30 s: some 15 ms of CPU each time, most of what the program costs with the popover
// hidden. The page stays far below every threshold that reading guards, so it is done less often.
constexpr double kMemoryPollSeconds = 120;

// Ephemeral: the page keeps nothing on disk; the program stores its own files.
WebKitWebContext* new_web_context() {
  WebKitWebsiteDataManager* data = webkit().website_data_manager_new_ephemeral();
  WebKitMemoryPressureSettings* memory = webkit().memory_pressure_settings_new();
  webkit().memory_pressure_settings_set_poll_interval(memory, kMemoryPollSeconds);
  auto* web = static_cast<WebKitWebContext*>(g_object_new(webkit().web_context_get_type(), "website-data-manager", data,
                                                          "memory-pressure-settings", memory, nullptr));
  webkit().memory_pressure_settings_free(memory);
  g_object_unref(data);
  return web;
}

}  // namespace

WebKitWebContext* make_web_context(const platform::Context& context, CommandChannel& channel, bool automation) {
  WebKitWebContext* web = new_web_context();
  make_secure(web, platform::kPageScheme);
  make_secure(web, platform::kChannelScheme);
  webkit().web_context_register_uri_scheme(web, std::string(platform::kPageScheme).c_str(), on_page_request,
                                           new PageScheme{context.content_security_policy, context.page_files},
                                           [](gpointer data) { delete static_cast<PageScheme*>(data); });
  channel.register_scheme(web);
  webkit().web_context_set_automation_allowed(web, automation ? TRUE : FALSE);
  return web;
}

PopoverWindow::PopoverWindow(CommandChannel& channel, Options options, WindowEventHandler on_event)
    : channel_(channel), options_(std::move(options)), on_event_(std::move(on_event)) {
  const auto& record = options_.record;
  view_width_ = static_cast<gint>(record.width);
  view_height_ = static_cast<gint>(record.height);
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  g_object_ref_sink(window_);
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_title(window, record.title.c_str());
  gtk_window_set_decorated(window, record.decorations);
  gtk_window_set_resizable(window, record.resizable);
  gtk_window_set_keep_above(window, record.always_on_top);
  gtk_window_set_skip_taskbar_hint(window, record.skip_taskbar);
  gtk_window_set_skip_pager_hint(window, record.skip_taskbar);
  gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_UTILITY);
  gtk_window_set_default_size(window, view_width_, view_height_);
  paint_window_background(window_);

  grab_watch_ = std::make_unique<FocusGrabWatch>(window_);  // popover module
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus_out), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
}

void PopoverWindow::attach_view(WebKitWebContext* context) {
  if (view_) return;
  const auto& record = options_.record;
  view_ = reinterpret_cast<WebKitWebView*>(g_object_new(webkit().web_view_get_type(), "web-context", context,
                                                        "is-controlled-by-automation",
                                                        options_.automation ? TRUE : FALSE, nullptr));
  WebKitSettings* settings = webkit().web_view_get_settings(view_);
  webkit().settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit().settings_set_enable_developer_extras(settings, options_.automation ? TRUE : FALSE);
  webkit().settings_set_enable_write_console_messages_to_stdout(settings, options_.automation ? TRUE : FALSE);
  gtk_widget_set_size_request(GTK_WIDGET(view_), view_width_, view_height_);
  paint_view_background(view_);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  gtk_widget_show(GTK_WIDGET(view_));
  channel_.set_view(view_, record.label);

  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "context-menu", G_CALLBACK(on_context_menu), this);
  // Connected before the view's own handlers, which run last.
  g_signal_connect(view_, "key-press-event", G_CALLBACK(on_key_event), nullptr);
  g_signal_connect(view_, "key-release-event", G_CALLBACK(on_key_event), nullptr);
  g_signal_connect(view_, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
                     // The page comes back as at start; the core's state lives here.
                     std::string address = own_page_prefix() + "index.html";
                     webkit().web_view_load_uri(view, address.c_str());
                   }),
                   nullptr);
  g_signal_connect(view_, "close", G_CALLBACK(+[](WebKitWebView*, gpointer self) {
                     auto* popover = static_cast<PopoverWindow*>(self);
                     if (popover->options_.on_close) popover->options_.on_close();
                   }),
                   this);
  if (options_.automation) {
    g_signal_connect(context, "automation-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
                       WebKitApplicationInfo* info = webkit().application_info_new();
                       webkit().application_info_set_name(
                           info, static_cast<PopoverWindow*>(self)->options_.product_name.c_str());
                       webkit().application_info_set_version(info, 1, 0, 1);
                       webkit().automation_session_set_application_info(session, info);
                       webkit().application_info_unref(info);
                       g_signal_connect(session, "create-web-view",
                                        G_CALLBACK(+[](WebKitAutomationSession*, gpointer self) -> WebKitWebView* {
                                          return static_cast<PopoverWindow*>(self)->present_for_automation();
                                        }),
                                        self);
                     }),
                     this);
  }

  std::string address = own_page_prefix() + record.page;
  webkit().web_view_load_uri(view_, address.c_str());
}

PopoverWindow::~PopoverWindow() {
  channel_.set_view(nullptr, options_.record.label);
  grab_watch_.reset();
  if (window_) {
    gtk_widget_destroy(window_);
    g_object_unref(window_);
  }
}

double PopoverWindow::scale() const {
  int factor = gtk_widget_get_scale_factor(window_);
  return factor < 1 ? 1.0 : factor;
}

Result<bool> PopoverWindow::is_visible() { return static_cast<bool>(gtk_widget_get_visible(window_)); }

Result<bool> PopoverWindow::is_focused() { return static_cast<bool>(gtk_window_is_active(GTK_WINDOW(window_))); }

Status PopoverWindow::show() {
  gtk_widget_show(window_);
  return {};
}

Status PopoverWindow::hide() {
  gtk_widget_hide(window_);
  return {};
}

Status PopoverWindow::focus() {
  GdkWindow* gdk_window = gtk_widget_get_window(window_);
  guint32 time = gtk_get_current_event_time();
  if (time == GDK_CURRENT_TIME && gdk_window && GDK_IS_X11_WINDOW(gdk_window)) {
    // A focus asked for outside any GTK event (a global shortcut) needs a
    // real timestamp, or the window manager may refuse it.
    time = gdk_x11_get_server_time(gdk_window);
  }
  gtk_window_present_with_time(GTK_WINDOW(window_), time);
  return {};
}

Status PopoverWindow::set_outer_position(std::int32_t x, std::int32_t y) {
  double factor = scale();
  gtk_window_move(GTK_WINDOW(window_), static_cast<gint>(std::lround(x / factor)),
                  static_cast<gint>(std::lround(y / factor)));
  return {};
}

Status PopoverWindow::set_size(std::uint32_t width, std::uint32_t height) {
  // Popover module: a work area narrower than the margins sizes the window to
  // 0; GTK makes no window smaller than 1 pixel, so that is what it gets.
  double factor = scale();
  auto w = std::max<gint>(1, static_cast<gint>(std::lround(width / factor)));
  auto h = std::max<gint>(1, static_cast<gint>(std::lround(height / factor)));
  // Popover module: GTK sizes a non-resizable window to its content's natural
  // size, and a web view's natural size is its page's, which fills the view:
  // such a window grows but never shrinks. So GTK is told the window is
  // resizable, and equal minimum and maximum hints hold it at this size (the
  // window manager offers no resizing either).
  GtkWindow* window = GTK_WINDOW(window_);
  if (!options_.record.resizable) {
    gtk_window_set_resizable(window, TRUE);
    GdkGeometry hints{};
    hints.min_width = hints.max_width = w;
    hints.min_height = hints.max_height = h;
    gtk_window_set_geometry_hints(window, nullptr, &hints,
                                  static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
  }
  view_width_ = w;
  view_height_ = h;
  if (view_) gtk_widget_set_size_request(GTK_WIDGET(view_), w, h);
  gtk_window_resize(window, w, h);
  return {};
}

Status PopoverWindow::emit(const std::string& event, const Json& payload) {
  // Before the view exists no page runs to hear it; a page asks for what it
  // needs (a waiting roll, the settings) when it starts.
  if (!view_) return {};
  return channel_.emit(event, payload);
}

WebKitWebView* PopoverWindow::present_for_automation() {
  gtk_widget_show(window_);
  gtk_window_present(GTK_WINDOW(window_));
  return view_;
}

gboolean PopoverWindow::on_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
  auto* popover = static_cast<PopoverWindow*>(self);
  if (popover->grab_watch_->grab_change()) return FALSE;  // popover module: a grab ended
  if (popover->on_event_) popover->on_event_(*popover, WindowEvent{WindowEventKind::FocusGained});
  return FALSE;
}

gboolean PopoverWindow::on_focus_out(GtkWidget*, GdkEvent*, gpointer self) {
  auto* popover = static_cast<PopoverWindow*>(self);
  if (popover->grab_watch_->grab_change()) return FALSE;  // popover module: a grab began
  if (popover->on_event_) popover->on_event_(*popover, WindowEvent{WindowEventKind::FocusLost});
  return FALSE;
}

gboolean PopoverWindow::on_delete(GtkWidget*, GdkEvent*, gpointer) {
  return TRUE;  // the popover is never closed; the core hides it
}

gboolean PopoverWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                         gpointer self) {
  auto* popover = static_cast<PopoverWindow*>(self);
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  WebKitNavigationAction* action = webkit().navigation_policy_decision_get_navigation_action(
      reinterpret_cast<WebKitNavigationPolicyDecision*>(decision));
  const char* uri = webkit().uri_request_get_uri(webkit().navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    // The view stays on the program's own page; a dropped file or a link
    // elsewhere opens nothing.
    if (is_own_address(uri)) {
      webkit().policy_decision_use(decision);
    } else {
      webkit().policy_decision_ignore(decision);
    }
    return TRUE;
  }
  // A link with target "_blank" goes to the default browser, under the
  // opener's own rules, when the user clicked it.
  webkit().policy_decision_ignore(decision);
  if (uri && webkit().navigation_action_is_user_gesture(action) && popover->options_.opener) {
    (void)popover->options_.opener->open_url(uri);
  }
  return TRUE;
}

void PopoverWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  if (event == WEBKIT_LOAD_STARTED) static_cast<PopoverWindow*>(self)->channel_.forget_page();
}

}  // namespace dicewick::platform::gtk
