/*
 * Maps framework operations to their channel names and back through one table, and decides which
 * addresses the page may open. A name may lie in the framework's namespace and still match no
 * operation, so the two name checks answer different questions.
 */
#include "platform/context.hpp"

#include <array>

namespace dicewick::platform {

namespace {

struct OpName {
  FrameworkOp op;
  std::string_view name;
};

// Both lookups read this table; an operation left out has no name and cannot be called by one.
constexpr std::array<OpName, 5> kOps{{
    {FrameworkOp::AppVersion, "plugin:app|version"},
    {FrameworkOp::ClipboardWriteText, "plugin:clipboard|write_text"},
    {FrameworkOp::EventListen, "plugin:event|listen"},
    {FrameworkOp::EventUnlisten, "plugin:event|unlisten"},
    {FrameworkOp::OpenerOpenUrl, "plugin:opener|open_url"},
}};

}  // namespace

std::optional<FrameworkOp> framework_op(std::string_view name) {
  for (const auto& entry : kOps) {
    if (entry.name == name) return entry.op;
  }
  return std::nullopt;
}

std::string_view framework_op_name(FrameworkOp op) {
  for (const auto& entry : kOps) {
    if (entry.op == op) return entry.name;
  }
  return {};
}

bool is_framework_name(std::string_view name) { return name.starts_with("plugin:"); }

bool address_allowed(std::string_view address, const std::vector<std::string>& roots) {
  // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as negative and fall under the blank
  // test.
  for (unsigned char c : address) {
    if (c <= 0x20 || c == 0x7f) return false;
  }
  for (const auto& root : roots) {
    // The closing slash ends the host name: a root ending in "host/" cannot match an address going
    // on as "host.other/". Roots without it, or without https, are skipped.
    if (root.starts_with("https://") && root.ends_with('/') && address.starts_with(root)) return true;
  }
  return false;
}

}  // namespace dicewick::platform
