/*
 * Offers the page a query for performance mode and a command that delivers the benchmark report. A
 * report is validated and answered, and while the mode is on the first one is also printed before
 * the program is told to quit. The decision works through the functions in ReportEffects; the
 * registration binds them to the call, standard output and the application.
 */
#include "perf_commands.hpp"

#include <atomic>
#include <csignal>
#include <string>
#include <unistd.h>

#include "app/quit.hpp"
#include "core/posix_io.hpp"
#include "dispatch/args.hpp"
#include "perf_mode.hpp"
#include "perf_report.hpp"

namespace dicewick::perf {

namespace {
// Never reset, so it holds for the rest of the process.
std::atomic<bool> perf_line_printed{false};
}  // namespace

void print_perf_line(std::string_view text) {
  // A reader that went away must not kill us with SIGPIPE; the line is then lost.
  std::signal(SIGPIPE, SIG_IGN);
  std::string line = "PERF ";
  line.append(text);
  line.push_back('\n');
  (void)write_all(STDOUT_FILENO, line);
}

void handle_perf_report(std::string_view report, const ReportEffects& effects) {
  const bool valid = report_is_valid(report);
  // Answer first: ending the program may leave no time for a later answer.
  effects.respond(valid ? dispatch::Answer::null() : dispatch::Answer::error(kReportRefused));
  // The mode is tested first, so reports that arrive with it off do not use up the single print.
  // The atomic exchange lets just one caller through.
  if (effects.enabled && !effects.printed->exchange(true)) {
    effects.print(valid ? report : std::string_view("refused"));
    effects.end();
  }
}

void register_commands(dispatch::CommandTable& table) {
  table.add("perf_mode", dispatch::Runs::Main, [](App&, dispatch::Call& call) {
    call.responder->resolve(dispatch::Answer::json(Json(perf_enabled())));
  });
  table.add("perf_report", dispatch::Runs::Main, [](App& app, dispatch::Call& call) {
    auto report = dispatch::required_string(call, "report");
    if (!report) {
      call.responder->resolve(dispatch::Answer::error(report.error().message));
      return;
    }
    ReportEffects effects;
    effects.enabled = perf_enabled();
    effects.printed = &perf_line_printed;
    // The reference to the call stays valid because the function runs before this handler returns.
    effects.respond = [&call](dispatch::Answer answer) { call.responder->resolve(std::move(answer)); };
    effects.print = print_perf_line;
    effects.end = [&app] { app::quit_application(app); };
    handle_perf_report(report.value(), effects);
  });
}

}  // namespace dicewick::perf
