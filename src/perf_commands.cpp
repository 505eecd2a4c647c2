#include "perf_commands.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "dispatch/args.hpp"
#include "perf_mode.hpp"
#include "perf_report.hpp"

namespace dicewick::perf {

namespace {

std::atomic<bool> perf_line_printed{false};

void end_program(App& app) {
  if (!app.desktop.loop().request_exit(0)) std::exit(0);
}

}  // namespace

void print_perf_line(std::string_view text) {
  // A reader that went away must not kill us with SIGPIPE; the line is then lost.
  std::signal(SIGPIPE, SIG_IGN);
  std::string line = "PERF ";
  line.append(text);
  line.push_back('\n');
  const char* data = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    const ssize_t written = ::write(STDOUT_FILENO, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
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
    const bool valid = report_is_valid(report.value());
    // Answer first: the exit below may end the loop before a later answer.
    call.responder->resolve(valid ? dispatch::Answer::null() : dispatch::Answer::error(kReportRefused));
    if (perf_enabled() && !perf_line_printed.exchange(true)) {
      print_perf_line(valid ? std::string_view(report.value()) : std::string_view("refused"));
      end_program(app);
    }
  });
}

}  // namespace dicewick::perf
