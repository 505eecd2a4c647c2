// The whole argument road of every registered command, as the channel takes
// a page call: the address path and the body bytes read into a call
// (platform::read_call), then the program's own command table on the
// in-memory desktop after the program's own setup step, with a private data
// folder. Every call that reaches a command must be answered, and nothing
// may crash.
//
// Input: the path ("/save_favorites"), a line break, one flags byte, the body.
// Flags: bit 0 the body is JSON (else raw bytes, as uploads send them); bits
// 1-2 the slot header (none, natural-20, natural-1, an unknown one).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/commands.hpp"
#include "app/managed_states.hpp"
#include "app/setup.hpp"
#include "platform/channel_request.hpp"
#include "platform/fake/fake_desktop.hpp"
#include "runtime/app.hpp"
#include "runtime/commands.hpp"
#include "updates/updater_config.hpp"

namespace {

namespace fs = std::filesystem;
using namespace dicewick;

fs::path data_home;

fs::path private_folder() {
  // Saves flush to the disk; a memory file system keeps that cheap.
  const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string pattern = (base / "dicewick-channel-fuzz-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) std::abort();
  return pattern;
}

std::map<std::string, std::string> headers_for(std::uint8_t flags) {
  std::map<std::string, std::string> headers;
  headers["content-type"] = (flags & 1) ? "application/json" : "application/octet-stream";
  static const char* const kSlots[] = {nullptr, "natural-20", "natural-1", "natural-2"};
  if (const char* slot = kSlots[(flags >> 1) & 3]) headers["slot"] = slot;
  return headers;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  data_home = private_folder();
  ::setenv("XDG_DATA_HOME", data_home.c_str(), 1);
  ::unsetenv("DICEWICK_PERF");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const CommandTable table = app::build_command_table();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t line_end = input.find('\n');
  if (line_end == std::string_view::npos || line_end + 1 >= input.size()) return 0;
  const std::string_view path = input.substr(0, line_end);
  const auto flags = static_cast<std::uint8_t>(input[line_end + 1]);
  const std::string body(input.substr(line_end + 2));

  auto read = platform::read_call(path, headers_for(flags), body);
  if (!read) return 0;
  platform::Call call = std::move(read).value();
  call.window_label = "popover";

  // Each call on a freshly set up program with an empty data folder, so an
  // input means the same thing whenever it runs. Commands run only after the
  // setup step, as in the program.
  std::error_code ignored;
  fs::remove_all(data_home / "app.dicewick.desktop", ignored);
  platform::fake::FakeDesktop desktop;
  desktop.popover();
  App app{desktop, {}};
  app::install_states(app.states, app::managed_states());
  app::SetupInputs inputs;
  inputs.updater = updates::load_updater_config().value();
  inputs.tray_icon_png = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
  if (!app::setup_app(app, std::move(inputs))) std::abort();
  desktop.fake_loop().drain();

  auto answered = std::make_shared<bool>(false);
  call.responder = std::make_shared<platform::Responder>([answered](platform::Answer) { *answered = true; });
  const bool handled = runtime::dispatch_command(app, table, std::move(call));
  desktop.fake_loop().drain();
  desktop.fake_loop().run_pool();
  desktop.fake_loop().drain();
  if (handled && !*answered) std::abort();  // a page call left hanging
  return 0;
}
