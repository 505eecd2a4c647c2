#include "app/run.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "app/commands.hpp"
#include "app/large_stack_thread.hpp"
#include "app/managed_states.hpp"
#include "app/run_events.hpp"
#include "app/second_instance.hpp"
#include "app/setup.hpp"
#include "perf/mode.hpp"
#include "shell/popover/events.hpp"

namespace dicewick {

int run(platform::FrameworkBuilder& builder, const std::vector<std::string>& args) {
  return app::run_startup(builder, app::default_startup_options(args));
}

}  // namespace dicewick

namespace dicewick::app {

namespace {

// Test builds only: the end-to-end tests point the updater at a server on
// 127.0.0.1 and a signing key made for the test. Without an endpoint of its
// own a test build checks an address on this machine that nobody serves, so
// no test reaches the real update server. A release build changes nothing.
void apply_updater_test_seams([[maybe_unused]] updates::UpdaterConfig& config) {
#if DICEWICK_TEST_SEAMS
  const char* endpoint = std::getenv("DICEWICK_TEST_UPDATE_ENDPOINT");
  config.endpoint = endpoint && *endpoint ? endpoint : "https://127.0.0.1:9/updates/latest.json";
  if (const char* pubkey = std::getenv("DICEWICK_TEST_UPDATE_PUBKEY"); pubkey && *pubkey) config.pubkey = pubkey;
#endif
}

}  // namespace

StartupOptions default_startup_options(std::vector<std::string> args) {
  StartupOptions options;
  options.environment = kBuildEnvironment;
  options.updater_config_text = updates::kCompiledUpdaterConfig;
  options.adjust_updater_config = apply_updater_test_seams;
  options.args = std::move(args);
  options.make_context = [] { return Result<platform::Context>(manifest::make_context()); };
  options.run_on_context_thread = [](const std::function<void()>& work) { return run_on_large_stack(work); };
  options.make_commands = app::build_command_table;
  options.perf_enabled = perf::perf_enabled;
  options.write_error = [](std::string_view line) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  };
  return options;
}

namespace {

// What the handlers given to the framework reach: the application handle
// once it is built, and the command table.
struct Spine {
  std::unique_ptr<App> app;
  CommandTable commands;
};

}  // namespace

int run_startup(platform::FrameworkBuilder& builder, StartupOptions options) {
  const BuildEnvironment environment = options.environment;
  auto updater = updates::parse_updater_config(options.updater_config_text);
  if (!updater) {
    options.write_error(std::string(updates::kUpdaterConfigInvalid) + ": " + updater.error().message);
    return kExitStartupFailed;
  }
  if (options.adjust_updater_config) options.adjust_updater_config(updater.value());

  // Declared before the application so that it outlives every handler call.
  Spine spine;

  builder.add_single_instance([&spine](std::vector<std::string> args, std::string working_folder) {
    if (spine.app) on_second_instance(*spine.app, args, working_folder);
  });
  builder.add_service(platform::Service::GlobalShortcut);
  builder.add_service(platform::Service::Clipboard);
  builder.add_service(platform::Service::Opener);
  if (environment == BuildEnvironment::Production) builder.add_updater(updater.value().pubkey);

  const std::vector<StateRegistration> states = managed_states();

  builder.on_window_event([&spine](platform::Window& window, const platform::WindowEvent& event) {
    if (spine.app) shell::popover::on_popover_window_event(*spine.app, window, event);
  });
  spine.commands = options.make_commands();
  builder.on_command([&spine](platform::Call call) {
    return spine.app && runtime::dispatch_command(*spine.app, spine.commands, std::move(call));
  });
  builder.on_setup([&spine, &options, environment, config = updater.value()]() mutable {
    SetupInputs inputs;
    inputs.updater = std::move(config);
    inputs.environment = environment;
    inputs.args = options.args;
    inputs.perf_mode = options.perf_enabled();
    const std::string_view png = manifest::tray_icon_png();
    inputs.tray_icon_png.assign(png.begin(), png.end());
    return setup_app(*spine.app, std::move(inputs));
  });

  std::optional<Result<platform::Context>> context;
  if (!options.run_on_context_thread([&] { context.emplace(options.make_context()); })) {
    options.write_error(kThreadFailure);
    return kExitStartupFailed;
  }
  if (!context || !context->ok()) {
    std::string line = kContextFailure;
    if (context) line += ": " + context->error().message;
    options.write_error(line);
    return kExitContextFailed;
  }

  auto built = builder.build(std::move(*context).value());
  if (!built) {
    options.write_error(built.error().message);
    return kExitStartupFailed;
  }
  if (built.value().role == platform::InstanceRole::Secondary || !built.value().app) return kExitQuit;

  std::unique_ptr<platform::Application> application = std::move(built.value().app);
  spine.app.reset(new App{application->desktop(), {}});
  install_states(spine.app->states, states);

  const int code = application->run([&spine](platform::RunEvent event) { on_run_event(*spine.app, event); });
  // The application goes first: its desktop is what App refers to.
  application.reset();
  return code;
}

}  // namespace dicewick::app
