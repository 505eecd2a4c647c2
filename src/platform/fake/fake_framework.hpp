#pragma once
// The application framework in memory. The builder records what start-up
// registers, in order; the built application runs the setup step and then a
// test's script in place of the user, on a FakeDesktop.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/fake/fake_desktop.hpp"
#include "platform/fake/fake_single_instance.hpp"
#include "platform/framework.hpp"

namespace dicewick::platform::fake {

class FakeFrameworkBuilder;

// What FakeApplication::run answers when the script never asked to end.
inline constexpr int kLoopNotEnded = -1;

class FakeApplication final : public Application {
 public:
  explicit FakeApplication(FakeFrameworkBuilder& builder) : builder_(builder) {}
  Desktop& desktop() override;
  int run(RunEventHandler on_run_event) override;

  FakeDesktop& fake_desktop();
  // A call from the page: handled by the installed dispatch, or answered
  // "Command <name> not found" as the channel does. Runs posted main-thread
  // work afterwards; pool work stays queued.
  std::optional<platform::Answer> call(const std::string& name, Json args = Json::object());
  bool dispatch(platform::Call call);
  void window_event(WindowEvent event);

 private:
  FakeFrameworkBuilder& builder_;
};

class FakeFrameworkBuilder final : public FrameworkBuilder {
 public:
  // Instances built on the same session see each other (second start).
  explicit FakeFrameworkBuilder(FakeSession& session) : session_(&session) {}
  FakeFrameworkBuilder() : session_(&own_session_) {}

  void add_single_instance(SecondInstanceHandler on_second) override;
  void add_service(Service service) override;
  void add_updater(std::string public_key) override;
  void on_window_event(WindowEventHandler handler) override;
  void on_command(CommandHandler handler) override;
  void on_setup(SetupStep step) override;
  Result<Built> build(platform::Context context) override;

  // Registrations in order: "single-instance", "global-shortcut",
  // "clipboard", "opener", "updater", "window-events", "commands", "setup".
  std::vector<std::string> registrations;
  std::optional<std::string> updater_key;

  // Inputs and failure injection.
  std::vector<std::string> args;  // this start's arguments, program path first
  std::string working_folder = "/home/user";
  std::optional<std::string> build_failure;
  // The user's part while the loop runs (clicks, commands).
  std::function<void(FakeApplication&)> during_run;

  // What happened.
  std::optional<platform::Context> context;
  int builds = 0;
  bool setup_ran = false;
  std::optional<std::string> setup_failure;  // text after "Failed to setup app: "
  std::vector<RunEvent> run_events;
  // Second starts received by this instance: (args, working folder).
  std::vector<std::pair<std::vector<std::string>, std::string>> second_starts;

  FakeDesktop desktop;  // outlives the built application

  SecondInstanceHandler second_instance_handler;
  WindowEventHandler window_event_handler;
  CommandHandler command_handler;
  SetupStep setup_step;

 private:
  FakeSession own_session_;
  FakeSession* session_;
};

}  // namespace dicewick::platform::fake
