/*
 * Stands in for a real start-up with no window system: the builder stores the handlers it is
 * given, build settles which instance is primary, and the application then works straight on the
 * builder's fields. The two share one state, so the builder must outlive the application. run
 * passes once through window, setup, script and exit and then returns, while call and window_event
 * feed the stored handlers as the page and the window would.
 */
#include "platform/fake/fake_framework.hpp"

#include <cstdio>
#include <memory>

namespace dicewick::platform::fake {

Desktop& FakeApplication::desktop() { return builder_.desktop; }
FakeDesktop& FakeApplication::fake_desktop() { return builder_.desktop; }

int FakeApplication::run(RunEventHandler on_run_event) {
  auto& loop = builder_.desktop.fake_loop();
  // Added before the setup step, so the step can find the window.
  builder_.desktop.add_window(builder_.context ? builder_.context->window.label : "popover");
  if (builder_.setup_step) {
    builder_.setup_ran = true;
    Status setup = builder_.setup_step();
    if (!setup) {
      builder_.setup_failure = setup.error().message;
      std::fprintf(stderr, "Failed to setup app: %s\n", setup.error().message.c_str());
      // A failed setup stops here: posted work stays queued, no run event is reported and the loop
      // is not marked gone.
      return 1;
    }
  }
  loop.drain();
  if (builder_.during_run) builder_.during_run(*this);
  loop.drain();
  auto report = [&](RunEvent event) {
    builder_.run_events.push_back(event);
    if (on_run_event) on_run_event(event);
  };
  // The exit code is first looked at here, so a request made during setup or the script cuts
  // neither short.
  if (loop.exit_code()) report(RunEvent::ExitRequested);
  report(RunEvent::Exit);
  loop.set_gone(true);
  return loop.exit_code().value_or(kLoopNotEnded);
}

bool FakeApplication::dispatch(platform::Call call) {
  if (!builder_.command_handler) return false;
  // Copied first, because the call is moved into the handler and both are needed if it declines.
  auto responder = call.responder;
  auto name = call.name;
  bool handled = builder_.command_handler(std::move(call));
  if (!handled && responder) responder->resolve(platform::Answer::error(platform::not_found_text(name)));
  return handled;
}

std::optional<platform::Answer> FakeApplication::call(const std::string& name, Json args) {
  // Shared with the responder, which queued pool work may hold after this returns, so a late
  // answer still writes to live storage. No answer by the end of the drain gives nullopt.
  auto answer = std::make_shared<std::optional<platform::Answer>>();
  platform::Call call;
  call.name = name;
  call.args = std::move(args);
  call.window_label = "popover";
  call.responder = std::make_shared<platform::Responder>([answer](platform::Answer a) { *answer = std::move(a); });
  dispatch(std::move(call));
  builder_.desktop.fake_loop().drain();
  return *answer;
}

void FakeApplication::window_event(WindowEvent event) {
  auto* window = builder_.desktop.window("popover");
  if (window && builder_.window_event_handler) builder_.window_event_handler(*window, event);
}

// A repeated registration replaces the handler but still adds an entry to the list.
void FakeFrameworkBuilder::add_single_instance(SecondInstanceHandler on_second) {
  registrations.push_back("single-instance");
  second_instance_handler = std::move(on_second);
}

void FakeFrameworkBuilder::add_service(Service service) {
  switch (service) {
    case Service::GlobalShortcut: registrations.push_back("global-shortcut"); break;
    case Service::Clipboard: registrations.push_back("clipboard"); break;
    case Service::Opener: registrations.push_back("opener"); break;
  }
}

void FakeFrameworkBuilder::add_updater(std::string public_key) {
  registrations.push_back("updater");
  updater_key = std::move(public_key);
}

void FakeFrameworkBuilder::on_window_event(WindowEventHandler handler) {
  registrations.push_back("window-events");
  window_event_handler = std::move(handler);
}

void FakeFrameworkBuilder::on_command(CommandHandler handler) {
  registrations.push_back("commands");
  command_handler = std::move(handler);
}

void FakeFrameworkBuilder::on_setup(SetupStep step) {
  registrations.push_back("setup");
  setup_step = std::move(step);
}

Result<FrameworkBuilder::Built> FakeFrameworkBuilder::build(platform::Context built_context) {
  ++builds;
  context = std::move(built_context);
  // Tested before the session is touched, so a failed build never becomes primary; builds and
  // context have already changed.
  if (build_failure) return make_error(*build_failure);
  if (second_instance_handler) {
    // The running instance hears a second start on its main thread.
    SecondInstanceHandler forward = [this](std::vector<std::string> second_args, std::string folder) {
      // The arguments are copied because the work runs at a later drain; second_starts grows only
      // then.
      desktop.fake_loop().run_on_main([this, second_args, folder] {
        second_starts.emplace_back(second_args, folder);
        second_instance_handler(second_args, folder);
      });
    };
    FakeSingleInstance single(*session_);
    auto role = single.acquire(args, working_folder, std::move(forward));
    if (!role) return role.error();
    if (role.value() == InstanceRole::Secondary) return Built{InstanceRole::Secondary, nullptr};
  }
  return Built{InstanceRole::Primary, std::make_unique<FakeApplication>(*this)};
}

}  // namespace dicewick::platform::fake
