/*
 * Registers the two commands a performance run uses and carries out what follows a report. The
 * report text is taken from the call, checked by report_is_valid and answered; in performance mode
 * the first one is also printed before the application is told to quit. Those effects are passed
 * in as callbacks, so handle_perf_report itself touches neither standard output nor the
 * application.
 */
#include "perf/commands.hpp"

#include <atomic>
#include <csignal>
#include <string>
#include <unistd.h>

#include "base/posix_io.hpp"
#include "perf/mode.hpp"
#include "perf/report.hpp"
#include "platform/call_args.hpp"
#include "runtime/quit.hpp"

namespace dicewick::perf {

namespace {
// Shared by every perf_report call and never reset, so the run ends at most once per process.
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
  effects.respond(valid ? platform::Answer::null() : platform::Answer::error(kReportRefused));
  // Testing enabled first keeps the flag unused outside performance mode; exchange lets just one
  // caller see false. A refused report uses it up too.
  if (effects.enabled && !effects.printed->exchange(true)) {
    effects.print(valid ? report : std::string_view("refused"));
    effects.end();
  }
}

void register_commands(CommandTable& table) {
  table.add("perf_mode", channel::Runs::Main,
            [](App&, platform::Call& call) { call.responder->resolve(platform::Answer::json(Json(perf_enabled()))); });
  table.add("perf_report", channel::Runs::Main, [](App& app, platform::Call& call) {
    auto report = platform::required_string(call, "report");
    if (!report) {
      call.responder->resolve(platform::Answer::error(report.error().message));
      return;
    }
    ReportEffects effects;
    effects.enabled = perf_enabled();
    effects.printed = &perf_line_printed;
    // Capturing by reference holds because handle_perf_report runs these callbacks before it
    // returns.
    effects.respond = [&call](platform::Answer answer) { call.responder->resolve(std::move(answer)); };
    effects.print = print_perf_line;
    effects.end = [&app] { runtime::quit_application(app); };
    handle_perf_report(report.value(), effects);
  });
}

}  // namespace dicewick::perf
