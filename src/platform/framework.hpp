#pragma once
// The application framework as start-up sees it: a builder that takes the
// services, handlers and setup step, builds the application from the
// manifest's context, and a built application that owns the desktop and runs
// the event loop. The GTK backend is the real one; tests use a fake.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "platform/call.hpp"
#include "platform/context.hpp"
#include "platform/desktop.hpp"
#include "platform/single_instance.hpp"
#include "platform/window.hpp"

namespace dicewick::platform {

// Services besides the single-instance one and the updater, which take their
// own configuration.
enum class Service { GlobalShortcut, Clipboard, Opener };

// The core's dispatch. False means "not handled": the channel then answers
// the call with platform::not_found_text(name) itself.
using CommandHandler = std::function<bool(platform::Call)>;
using WindowEventHandler = std::function<void(Window&, const WindowEvent&)>;
// Runs once on the main thread when the loop is ready, after the hidden
// windows exist. An error ends start-up.
using SetupStep = std::function<Status()>;

enum class RunEvent { ExitRequested, Exit };
using RunEventHandler = std::function<void(RunEvent)>;

// A built application. Its desktop lives as long as this object.
class Application {
 public:
  virtual ~Application() = default;
  virtual Desktop& desktop() = 0;
  // Runs the loop: creates the context's windows (hidden), runs the setup
  // step (a failure writes "Failed to setup app: <text>" to stderr and ends
  // with a non-zero code), then serves events until an exit request.
  // `on_run_event` sees RunEvent::Exit once, just before this returns.
  virtual int run(RunEventHandler on_run_event) = 0;
};

class FrameworkBuilder {
 public:
  virtual ~FrameworkBuilder() = default;
  virtual void add_single_instance(SecondInstanceHandler on_second) = 0;
  virtual void add_service(Service service) = 0;
  virtual void add_updater(std::string public_key) = 0;
  virtual void on_window_event(WindowEventHandler handler) = 0;
  virtual void on_command(CommandHandler handler) = 0;
  virtual void on_setup(SetupStep step) = 0;

  struct Built {
    InstanceRole role = InstanceRole::Primary;
    std::unique_ptr<Application> app;  // null for a secondary instance
  };
  // Builds the application. A second start forwards its arguments through the
  // single-instance service and answers Secondary (the caller ends with 0).
  virtual Result<Built> build(platform::Context context) = 0;
};

}  // namespace dicewick::platform
