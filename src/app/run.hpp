#pragma once
// Start-up: the services, managed states, handlers and setup step handed to
// the framework, the application context built on a large stack, and the
// event loop until its exit code.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/build_environment.hpp"
#include "app/manifest.hpp"
#include "base/result.hpp"
#include "platform/framework.hpp"
#include "runtime/commands.hpp"
#include "updates/updater_config.hpp"

namespace dicewick {

// The process's start-up; main returns its answer as the exit code. `args`
// are the program's arguments without its path.
int run(platform::FrameworkBuilder& builder, const std::vector<std::string>& args);

}  // namespace dicewick

namespace dicewick::app {

inline constexpr int kExitQuit = 0;
inline constexpr int kExitStartupFailed = 1;
inline constexpr int kExitContextFailed = 101;

inline constexpr const char* kThreadFailure = "unable to create thread with 8MiB stack";
inline constexpr const char* kContextFailure = "failed to create the application context";

// Everything start-up reads from outside, so tests can vary it.
struct StartupOptions {
  BuildEnvironment environment = kBuildEnvironment;
  std::string_view updater_config_text;
  // Changes the configuration once it has been read (test builds only point
  // it at a local server); nothing by default.
  std::function<void(updates::UpdaterConfig&)> adjust_updater_config;
  std::vector<std::string> args;
  std::function<Result<platform::Context>()> make_context;
  // Runs the work on a thread with the context stack and waits; false when
  // no thread could be started.
  std::function<bool(const std::function<void()>&)> run_on_context_thread;
  std::function<CommandTable()> make_commands;
  std::function<bool()> perf_enabled;
  std::function<void(std::string_view line)> write_error;
};

// The program's own inputs: compiled settings, the real thread, the real
// command table, standard error.
StartupOptions default_startup_options(std::vector<std::string> args);

int run_startup(platform::FrameworkBuilder& builder, StartupOptions options);

}  // namespace dicewick::app
