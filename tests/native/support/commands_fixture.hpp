/*
 * Lets a test run a command by name and compare its answer with what it left on disk. call passes
 * JSON arguments and upload passes raw bytes with headers; both hand a Call to run, which
 * dispatches it and returns the answer. The file helpers reach the same folder directly, without
 * going through the App. XDG_DATA_HOME has to point at the private folder before the states are
 * installed, and the constructor keeps that order.
 */
#pragma once
// A private data folder, an App with the program's managed states on the
// in-memory desktop, and the program's dispatch table, for the tests that
// call the program's commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/commands.hpp"
#include "app/managed_states.hpp"
#include "links/links_state.hpp"
#include "persist/persist_state.hpp"
#include "platform/fake/fake_desktop.hpp"
#include "runtime/app.hpp"
#include "runtime/commands.hpp"
#include "shell/favorite_shortcuts/state.hpp"
#include "shell/shortcut/state.hpp"
#include "support/env_var.hpp"
#include "support/files.hpp"
#include "support/temp_folder.hpp"

namespace dicewick::testing {

using platform::Answer;

class CommandsFixture : public ::testing::Test {
 protected:
  CommandsFixture()
      : xdg_("XDG_DATA_HOME", (root_ / "data").string()), folder(root_ / "data" / "app.dicewick.desktop") {
    dicewick::app::install_states(app.states, dicewick::app::managed_states());
  }

  Answer call(const std::string& name, Json args = Json::object()) {
    dicewick::platform::Call c;
    c.name = name;
    c.args = std::move(args);
    return run(std::move(c));
  }

  Answer upload(const std::string& name, std::string body, std::map<std::string, std::string> headers = {}) {
    dicewick::platform::Call c;
    c.name = name;
    c.raw_body = std::move(body);
    c.headers = std::move(headers);
    return run(std::move(c));
  }

  std::string file(const std::string& name) const { return read_file(folder / name); }
  void put(const std::string& name, const std::string& bytes) const { write_file(folder / name, bytes); }
  // symlink_status does not follow links, so a link whose target is gone still counts as present.
  bool has(const std::string& name) const {
    return std::filesystem::exists(std::filesystem::symlink_status(folder / name));
  }

  // Every entry of the folder: a file by its bytes, a folder as "<folder>".
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> files;
    // A folder that does not exist yet gives an empty map, the same as an empty folder;
    // directory_iterator would throw on it.
    if (!std::filesystem::exists(folder)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const auto name = entry.path().filename().string();
      files[name] = entry.is_directory() ? "<folder>" : read_file(entry.path());
    }
    return files;
  }

  Json settings_json() const { return Json::parse(file("settings.json")); }

  dicewick::platform::fake::FakeDesktop desktop;
  dicewick::App app{desktop, {}};
  // The program's own table, so the commands are tested as they are wired.
  const dicewick::CommandTable table = dicewick::app::build_command_table();

 private:
  // The responder shares ownership of the slot, so a command that keeps it past this call still
  // writes to live memory. The optional tells no answer from an empty one; a missing answer fails
  // the test and returns a recognisable error.
  Answer run(dicewick::platform::Call c) {
    auto answer = std::make_shared<std::optional<Answer>>();
    c.responder = std::make_shared<dicewick::platform::Responder>([answer](Answer a) { *answer = std::move(a); });
    const bool handled = dicewick::runtime::dispatch_command(app, table, std::move(c));
    EXPECT_TRUE(handled);
    EXPECT_TRUE(answer->has_value()) << "the command did not answer";
    return answer->value_or(Answer::error("<no answer>"));
  }

  // Declared before xdg_ and folder because both are initialised from it, and members are
  // initialised in the order of declaration.
  TempFolder root_{"dicewick-commands"};
  EnvVar xdg_;

 public:
  const std::filesystem::path folder;
};

// The kind is used as an index, so the names must stay in the order of the enum's values. Long
// bodies are cut for the failure message: one of 250 bytes prints its first 200 and "...".
inline std::string describe(const Answer& a) {
  static const char* kinds[] = {"null", "json", "bytes", "error"};
  return std::string(kinds[static_cast<int>(a.kind)]) + " " +
         (a.body.size() > 200 ? a.body.substr(0, 200) + "..." : a.body);
}

inline bool is_null(const Answer& a) { return a.kind == Answer::Kind::Null; }
inline bool is_error(const Answer& a, const std::string& text) {
  return a.kind == Answer::Kind::Error && a.body == text;
}

}  // namespace dicewick::testing
