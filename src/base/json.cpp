// Strict parsing of JSON text into the program's ordered JSON type.
#include "base/json.hpp"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace dicewick {

namespace {

// Builds the value like nlohmann's own DOM parser, with two differences.
// Each object keeps an index of its keys while it is read: the ordered map
// finds a key by walking its members, which made a file of many keys take
// quadratic time (a 1 MB settings file took 25 s). And an object's members
// are collected first and moved into the map once, at its final size: the
// map's members have const keys, so each time it grows it copies its values
// (recursively) instead of moving them, and a deeply nested member
// overflowed the stack. A repeated key keeps its first place and takes its
// last value, as nlohmann does, unless repeated keys are refused.
class StrictJsonBuilder {
 public:
  StrictJsonBuilder(Json& root, RepeatedKeys repeated, std::size_t max_depth)
      : root_(root), repeated_(repeated), max_depth_(max_depth) {}

  // The first key found twice in one object, when those are refused.
  const std::optional<std::string>& repeated_key() const { return repeated_key_; }
  // Whether the text nested deeper than allowed.
  bool too_deep() const { return too_deep_; }

  bool null() { return put(nullptr); }
  bool boolean(bool value) { return put(value); }
  bool number_integer(Json::number_integer_t value) { return put(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return put(value); }
  bool number_float(Json::number_float_t value, const std::string&) { return put(value); }
  bool string(std::string& value) { return put(std::move(value)); }
  bool binary(Json::binary_t&) { return false; }  // not produced by JSON text

  bool start_object(std::size_t) {
    if (!may_open()) return false;
    open_.push_back(Frame{place(Json::object()), true, {}, {}});
    return true;
  }
  bool key(std::string& key) {
    Frame& frame = open_.back();
    auto [at, is_new] = frame.keys.try_emplace(key, frame.members.size());
    const bool refused =
        repeated_ == RepeatedKeys::Refuse || (repeated_ == RepeatedKeys::RefuseAtTop && open_.size() == 1);
    if (!is_new && refused) {
      repeated_key_ = key;
      return false;
    }
    if (is_new) frame.members.emplace_back(std::move(key), nullptr);
    next_member_ = &frame.members[at->second].second;
    return true;
  }
  bool end_object() {
    Frame& frame = open_.back();
    Json::object_t members;
    members.reserve(frame.members.size());
    for (auto& [key, value] : frame.members) members.emplace_back(std::move(key), std::move(value));
    frame.value->get_ref<Json::object_t&>().swap(members);
    open_.pop_back();
    return true;
  }
  bool start_array(std::size_t) {
    if (!may_open()) return false;
    open_.push_back(Frame{place(Json::array()), false, {}, {}});
    return true;
  }
  bool end_array() {
    open_.pop_back();
    return true;
  }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception&) {
    return false;
  }

 private:
  struct Frame {
    Json* value;
    bool object;
    std::vector<std::pair<std::string, Json>> members;  // objects only
    std::unordered_map<std::string, std::size_t> keys;
  };

  // Stores a value where the text is, and answers where it went. Nothing on
  // the open stack moves while a child of it is open, so the pointers stay
  // valid; arrays grow by moving their elements.
  Json* place(Json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Frame& parent = open_.back();
    if (!parent.object) {
      auto& items = parent.value->get_ref<Json::array_t&>();
      items.push_back(std::move(value));
      return &items.back();
    }
    *next_member_ = std::move(value);
    return next_member_;
  }
  bool put(Json value) {
    place(std::move(value));
    return true;
  }
  bool may_open() {
    if (max_depth_ != kAnyDepth && open_.size() >= max_depth_) too_deep_ = true;
    return !too_deep_;
  }

  Json& root_;
  RepeatedKeys repeated_;
  std::size_t max_depth_;
  std::optional<std::string> repeated_key_;
  bool too_deep_ = false;
  std::vector<Frame> open_;
  Json* next_member_ = nullptr;
};

}  // namespace

std::string duplicate_field_text(std::string_view key) { return "duplicate field `" + std::string(key) + "`"; }

std::string too_deep_text(std::size_t max_depth) {
  return "nested more than " + std::to_string(max_depth) + " levels deep";
}

Result<Json> parse_json_strict(std::string_view bytes, RepeatedKeys repeated, std::size_t max_depth) {
  // nlohmann skips a leading byte-order mark on its own and stops at a NUL
  // byte as if the text ended there; both must make the text unreadable.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return make_error("the text begins with a byte-order mark");
  if (bytes.find('\0') != std::string_view::npos) return make_error("the text holds a NUL byte");
  Json value;
  StrictJsonBuilder builder(value, repeated, max_depth);
  const bool parsed = Json::sax_parse(bytes.begin(), bytes.end(), &builder, nlohmann::detail::input_format_t::json,
                                      /*strict=*/true, /*ignore_comments=*/false);
  if (builder.repeated_key()) return make_error(duplicate_field_text(*builder.repeated_key()));
  if (builder.too_deep()) return make_error(too_deep_text(max_depth));
  if (!parsed) return make_error("not JSON text");
  return value;
}

void set_member(Json& object, const std::string& key, Json value) {
  auto& members = object.get_ref<Json::object_t&>();
  for (auto& member : members) {
    if (member.first == key) {
      member.second = std::move(value);
      return;
    }
  }
  // Growing the map in place would copy every member; move them instead.
  Json::object_t grown;
  grown.reserve(members.size() + 1);
  for (auto& [name, old] : members) grown.emplace_back(name, std::move(old));
  grown.emplace_back(key, std::move(value));
  members.swap(grown);
}

}  // namespace dicewick
