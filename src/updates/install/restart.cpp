/*
 * Keeps the program path and arguments from start-up in one mutex-guarded record, and later starts
 * that program again in this process. remember_program_start must run before restart_program,
 * which otherwise finds no path and answers an error.
 */
#include "updates/install/restart.hpp"

#include <mutex>
#include <string>
#include <vector>

#include "updates/install/program_file.hpp"

namespace dicewick::updates {

namespace {

struct ProgramStart {
  std::mutex mutex;
  std::string program;
  std::vector<std::string> argv;
};

ProgramStart& program_start() {
  static ProgramStart start;
  return start;
}

}  // namespace

void remember_program_start(int argc, char** argv) {
  auto& start = program_start();
  std::lock_guard lock(start.mutex);
  start.argv.assign(argv, argv + argc);
  auto path = running_program_path();
  // Falls back to argv[0] when the kernel's path cannot be read.
  start.program = path ? path.value() : (argc > 0 ? argv[0] : "");
}

Status restart_program() {
  auto& start = program_start();
  std::string program;
  std::vector<std::string> argv;
  {
    std::lock_guard lock(start.mutex);
    program = start.program;
    argv = start.argv;
  }
  if (program.empty()) return make_error("the program file is unknown");
  // With argc 0 at the start, the path itself serves as argv[0].
  if (argv.empty()) argv.push_back(program);
  return exec_program(program, argv);
}

}  // namespace dicewick::updates
