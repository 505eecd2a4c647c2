#include "platform/gtk/gtk_desktop.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <optional>

#include "platform/gtk/command_channel.hpp"
#include "platform/gtk/gtk_loop.hpp"
#include "platform/gtk/gtk_services.hpp"
#include "platform/gtk/gtk_tray.hpp"
#include "platform/gtk/gtk_window.hpp"
#include "platform/gtk/hotkeys_backend.hpp"
#include "platform/gtk/secret_service_store.hpp"
#include "platform/gtk/webkit_library.hpp"
#include "platform/posix/curl_https_client.hpp"
#include "platform/posix/unix_single_instance.hpp"
#if DICEWICK_TEST_SEAMS
#include "platform/posix/routed_https_client.hpp"
#endif

#ifndef DICEWICK_AUTOMATION_BUILD
#define DICEWICK_AUTOMATION_BUILD 0
#endif

namespace dicewick::platform::gtk {

namespace {

// How long start-up waits for the tray to dock the icon before it makes the
// web view anyway (a desktop without a notification area).
constexpr unsigned kTrayWaitMs = 150;

class GtkDesktop final : public Desktop {
 public:
  GtkDesktop(GtkEventLoop& loop, const platform::Context& context, std::unique_ptr<Updater> updater)
      : loop_(&loop),
        updater_(std::move(updater)),
        hotkeys_(make_hotkeys()),
        opener_(context.opener_roots),
        channel_(*loop_, clipboard_, opener_, context.identity.version) {}

  ~GtkDesktop() override {
    popover_.reset();
    if (web_context_) g_object_unref(web_context_);
  }

  EventLoop& loop() override { return *loop_; }
  const Clock& clock() override { return clock_; }
  Monitors& monitors() override { return monitors_; }
  Tray& tray() override { return tray_; }
  HotKeys& hotkeys() override { return *hotkeys_; }
  Clipboard& clipboard() override { return clipboard_; }
  Opener& opener() override { return opener_; }
  Updater* updater() override { return updater_.get(); }
  Window* window(std::string_view label) override {
    return popover_ && popover_->label() == label ? popover_.get() : nullptr;
  }
  std::shared_ptr<SecretStore> secret_store(const std::string& service) override {
    return std::make_shared<SecretServiceStore>(service);
  }
  std::shared_ptr<HttpsClient> https_client() override {
    if (!https_) https_ = make_https_client();
    return https_;
  }

  GtkEventLoop& event_loop() { return *loop_; }
  CommandChannel& channel() { return channel_; }

  // The popover window alone (the setup step finds it); the web view comes
  // with make_web_view.
  void create_popover(const platform::Context& context, bool automation, WindowEventHandler on_event) {
    PopoverWindow::Options options;
    options.record = context.window;
    options.product_name = context.identity.product_name;
    options.automation = automation;
    options.opener = &opener_;
    options.on_close = [this] { loop_->request_exit(0); };
    popover_ = std::make_unique<PopoverWindow>(channel_, std::move(options), std::move(on_event));
  }

  // The web context and the popover's view, with the page loading. Making
  // them costs more than everything before (WebKit starts its processes), so
  // start-up does it once the tray icon stands.
  void make_web_view(const platform::Context& context, bool automation) {
    if (web_context_ || !popover_) return;
    // Without WebKitGTK the program has no page to show: it ends as a failed
    // start-up does.
    if (auto library = load_webkit(); !library) {
      std::fprintf(stderr, "Failed to start the web view: %s\n", library.error().message.c_str());
      loop_->request_exit(1);
      return;
    }
    web_context_ = make_web_context(context, channel_, automation);
    popover_->attach_view(web_context_);
  }

  // make_web_view once the tray icon is docked, or after a moment without a
  // tray. WebKitGTK is opened meanwhile, on a thread of its own; that starts
  // on the loop's first idle turn, so that the tray's first answers about the
  // new icon are read before (opening libsoup there takes a few ms).
  void make_web_view_after_tray(const platform::Context& context, bool automation) {
    g_idle_add(
        +[](gpointer) -> gboolean {
          start_loading_webkit();
          return G_SOURCE_REMOVE;
        },
        nullptr);
    tray_.after_docked([this, &context, automation] { make_web_view(context, automation); }, kTrayWaitMs);
  }

 private:
  GtkEventLoop* loop_;
  std::unique_ptr<Updater> updater_;
  SteadyClock clock_;
  GdkMonitors monitors_;
  StatusIconTray tray_;
  std::unique_ptr<HotKeys> hotkeys_;
  SystemClipboard clipboard_;
  DefaultBrowserOpener opener_;
  CommandChannel channel_;
  WebKitWebContext* web_context_ = nullptr;
  std::unique_ptr<PopoverWindow> popover_;
  std::shared_ptr<HttpsClient> https_;

  static std::shared_ptr<HttpsClient> make_https_client() {
#if DICEWICK_TEST_SEAMS
    // Test builds only: an end-to-end test sends Discord's hosts to its own server.
    if (auto route = posix::local_route_from_environment()) return std::make_shared<posix::RoutedHttpsClient>(*route);
#endif
    return std::make_shared<posix::CurlHttpsClient>();
  }
};

struct Handlers {
  WindowEventHandler on_window_event;
  CommandHandler on_command;
  SetupStep setup;
};

class DesktopApplication final : public Application {
 public:
  DesktopApplication(std::unique_ptr<GtkDesktop> desktop, std::unique_ptr<posix::UnixSingleInstance> instance,
                     platform::Context context, Handlers handlers, bool automation)
      : desktop_(std::move(desktop)),
        instance_(std::move(instance)),
        context_(std::move(context)),
        handlers_(std::move(handlers)),
        automation_(automation) {
    desktop_->channel().set_handler(handlers_.on_command);
  }

  ~DesktopApplication() override {
    // The instance socket goes before the desktop whose loop it posts to.
    instance_.reset();
    desktop_.reset();
  }

  Desktop& desktop() override { return *desktop_; }

  int run(RunEventHandler on_run_event) override {
    auto& loop = desktop_->event_loop();
    loop.on_exit_requested([on_run_event] {
      if (on_run_event) on_run_event(RunEvent::ExitRequested);
    });
    // A polite end (SIGTERM, Ctrl+C) ends the loop like Quit.
    guint term = g_unix_signal_add(SIGTERM, quit_on_signal, &loop);
    guint interrupt = g_unix_signal_add(SIGINT, quit_on_signal, &loop);
    bool setup_failed = false;
    int code = loop.run([this, &loop, &setup_failed] {
      desktop_->create_popover(context_, automation_, handlers_.on_window_event);
      if (handlers_.setup) {
        auto status = handlers_.setup();
        if (!status) {
          std::fprintf(stderr, "Failed to setup app: %s\n", status.error().message.c_str());
          setup_failed = true;
          loop.request_exit(1);
          return;
        }
      }
      desktop_->make_web_view_after_tray(context_, automation_);
    });
    g_source_remove(term);
    g_source_remove(interrupt);
    if (on_run_event) on_run_event(RunEvent::Exit);
    return setup_failed && code == 0 ? 1 : code;
  }

 private:
  static gboolean quit_on_signal(gpointer data) {
    static_cast<GtkEventLoop*>(data)->request_exit(0);
    return G_SOURCE_CONTINUE;
  }

  std::unique_ptr<GtkDesktop> desktop_;
  std::unique_ptr<posix::UnixSingleInstance> instance_;
  platform::Context context_;
  Handlers handlers_;
  bool automation_;
};

// WebKit paints pages with the GPU through OpenGL by default. Where OpenGL is
// the software rasteriser (llvmpipe: no GPU driver, a virtual machine), that
// painting spreads over every core and a popover of a hundred dice misses
// frames whenever the machine is busy; Skia on the CPU paints the small page
// in a fraction of the time, on any machine. WebGL (the 3D dice) and the
// compositing stay on OpenGL. Set before any thread starts (setenv is not
// thread-safe); a value the user set wins.
void paint_pages_on_the_cpu() { g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE); }

class GtkFrameworkBuilder final : public FrameworkBuilder {
 public:
  explicit GtkFrameworkBuilder(DesktopOptions options) : options_(std::move(options)) {}

  void add_single_instance(SecondInstanceHandler on_second) override { on_second_ = std::move(on_second); }
  // Every other service is part of the GTK desktop.
  void add_service(Service) override {}
  // Registered only in production builds; made with the desktop, by the
  // entry point's make_updater.
  void add_updater(std::string public_key) override { updater_key_ = std::move(public_key); }
  void on_window_event(WindowEventHandler handler) override { handlers_.on_window_event = std::move(handler); }
  void on_command(CommandHandler handler) override { handlers_.on_command = std::move(handler); }
  void on_setup(SetupStep step) override { handlers_.setup = std::move(step); }

  Result<Built> build(platform::Context context) override {
    // The loop lives as long as the process: pool work still running at the
    // end may post its answer, and finds the loop gone instead of freed.
    static GtkEventLoop* loop = new GtkEventLoop();
    std::unique_ptr<posix::UnixSingleInstance> instance;
    // Under automation the driver starts a private program; it must not hand
    // itself over to a running one, unless a test asks it to listen for
    // second starts ("--automation-listen").
    if (on_second_ && (!options_.automation || options_.automation_listens)) {
      instance = std::make_unique<posix::UnixSingleInstance>(*loop, context.identity.identifier);
      // The running instance hears the whole command line, program path first.
      std::vector<std::string> forwarded{options_.program_path};
      forwarded.insert(forwarded.end(), options_.args.begin(), options_.args.end());
      auto role = instance->acquire(forwarded, options_.working_folder, on_second_);
      if (!role) return role.error();
      if (role.value() == InstanceRole::Secondary) return Built{InstanceRole::Secondary, nullptr};
    }
    g_set_prgname(context.identity.package_name.c_str());
    g_set_application_name(context.identity.product_name.c_str());
    // Global hot keys (root-window key grabs) and the XEmbed tray icon need
    // X11; in a Wayland session that is XWayland.
    gdk_set_allowed_backends("x11");
    paint_pages_on_the_cpu();
    if (!gtk_init_check(nullptr, nullptr)) return make_error("cannot open the display");
    std::unique_ptr<Updater> updater;
    if (updater_key_ && options_.make_updater) updater = options_.make_updater(context, *updater_key_);
    auto desktop = std::make_unique<GtkDesktop>(*loop, context, std::move(updater));
    auto app = std::make_unique<DesktopApplication>(std::move(desktop), std::move(instance), std::move(context),
                                                    std::move(handlers_), options_.automation);
    return Built{InstanceRole::Primary, std::move(app)};
  }

 private:
  DesktopOptions options_;
  SecondInstanceHandler on_second_;
  std::optional<std::string> updater_key_;
  Handlers handlers_;
};

}  // namespace

DesktopOptions parse_options(int argc, char** argv) {
  DesktopOptions options;
  if (argc > 0 && argv[0]) options.program_path = argv[0];
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (DICEWICK_AUTOMATION_BUILD && arg == "--automation") {
      options.automation = true;
      continue;
    }
    if (DICEWICK_AUTOMATION_BUILD && arg == "--automation-listen") {
      options.automation_listens = true;
      continue;
    }
    options.args.push_back(std::move(arg));
  }
  if (char* folder = g_get_current_dir()) {
    options.working_folder = folder;
    g_free(folder);
  }
  return options;
}

std::unique_ptr<FrameworkBuilder> make_framework_builder(DesktopOptions options) {
  return std::make_unique<GtkFrameworkBuilder>(std::move(options));
}

}  // namespace dicewick::platform::gtk
