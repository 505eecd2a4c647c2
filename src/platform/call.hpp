#pragma once
// One call of the page's command channel and its one-shot answer: what the
// framework hands the program for each request of the page, and what it
// sends back.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/json.hpp"

namespace dicewick::platform {

struct Answer {
  enum class Kind { Null, Json, Bytes, Error };
  Kind kind = Kind::Null;
  std::string body;  // compact JSON text, raw bytes, or the error text

  static Answer null() { return {Kind::Null, "null"}; }
  static Answer json(const Json& value) { return {Kind::Json, to_compact(value)}; }
  static Answer json_text(std::string compact) { return {Kind::Json, std::move(compact)}; }
  static Answer bytes(std::string raw) { return {Kind::Bytes, std::move(raw)}; }
  static Answer error(std::string text) { return {Kind::Error, std::move(text)}; }
};

// Resolved exactly once, from whichever thread finished the command; later
// attempts are ignored.
class Responder {
 public:
  explicit Responder(std::function<void(Answer)> deliver) : deliver_(std::move(deliver)) {}
  bool resolve(Answer answer) {
    if (resolved_.exchange(true)) return false;
    deliver_(std::move(answer));
    return true;
  }
  bool resolved() const { return resolved_.load(); }

 private:
  std::function<void(Answer)> deliver_;
  std::atomic<bool> resolved_{false};
};

struct Call {
  std::string name;
  // The JSON argument object; empty for the raw-body commands.
  Json args = Json::object();
  // The JSON text the arguments were read from, for a command that must
  // refuse a repeated key (the reader of `args` keeps the last one).
  std::optional<std::string> args_text;
  // A raw body (the two upload commands) and the request headers.
  std::optional<std::string> raw_body;
  std::map<std::string, std::string> headers;
  std::string window_label;
  std::shared_ptr<Responder> responder;
};

// "Command <name> not found": the answer to a name nobody handles.
inline std::string not_found_text(const std::string& name) { return "Command " + name + " not found"; }

}  // namespace dicewick::platform
