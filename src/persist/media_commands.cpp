// Storing, handing back and removing the tray image and the two sounds.
#include <optional>
#include <string_view>

#include "base/text/ascii.hpp"
#include "persist/files.hpp"
#include "persist/folder_lock.hpp"
#include "persist/media_commands.hpp"
#include "persist/media_limits.hpp"
#include "platform/call_args.hpp"

namespace dicewick::persist {

namespace {

using channel::answer_of;
using channel::respond;
using channel::with_arg;
using platform::Answer;
using platform::Call;
using std::filesystem::path;

constexpr const char* kExpectedBytes = "Expected the file's bytes.";
constexpr const char* kNoSuchSound = "No such sound.";
constexpr const char* kEmpty = "The file is empty.";
constexpr const char* kTooLarge = "The file is too large.";
constexpr const char* kNotAnImage = "That file is not an image.";

// The slot only ever picks one of the two fixed names; it is never part of
// a path.
std::optional<std::string_view> sound_file_of(std::string_view slot) {
  // The match is exact, so "Natural-20" or a slot with a trailing space gives nullopt, and a
  // caller's text never reaches the file functions.
  if (slot == "natural-20") return kNaturalTwentySoundFile;
  if (slot == "natural-1") return kNaturalOneSoundFile;
  return std::nullopt;
}

// Header names are case-insensitive; a value with bytes outside visible
// ASCII (tab allowed) is no usable header.
std::optional<std::string> slot_header(const Call& call) {
  for (const auto& [name, value] : call.headers) {
    // The first header named slot in any letter case decides. If its value is unusable the search
    // ends there, so a later duplicate is not tried.
    if (!text::equals_ignoring_ascii_case(name, "slot")) continue;
    for (unsigned char c : value) {
      if ((c < 32 || c > 126) && c != '\t') return std::nullopt;
    }
    return value;
  }
  return std::nullopt;
}

Answer store_upload(const path& folder, std::string_view file, std::string_view bytes, std::uint64_t limit,
                    bool must_be_jpeg) {
  // Every check comes before the write, so a refused upload leaves the stored file as it was. The
  // limit itself is allowed: a tray image of 4194304 bytes passes and one of 4194305 is refused.
  if (bytes.empty()) return Answer::error(kEmpty);
  if (bytes.size() > limit) return Answer::error(kTooLarge);
  if (must_be_jpeg && !has_jpeg_signature(bytes)) return Answer::error(kNotAnImage);
  return answer_of(write_file_atomically(folder, file, bytes));
}

void save_tray_image(App& app, Call& call) {
  // The body is checked before the lock is taken, because the lambda below dereferences it without
  // looking again.
  if (!call.raw_body) return respond(call, Answer::error(kExpectedBytes));
  respond(call, with_folder_locked(app, [&](const path& folder) {
            return store_upload(folder, kTrayImageFile, *call.raw_body, kTrayImageLimit, true);
          }));
}

void load_tray_image(App& app, Call& call) {
  respond(call, with_folder_locked(app, [&](const path& folder) {
            auto bytes = read_file_capped(folder, kTrayImageFile, kTrayImageLimit);
            // An image that cannot be read within the limit, or that lacks the JPEG signature, is
            // answered with empty bytes instead of an error. Empty bytes cannot be mistaken for a
            // saved image, since store_upload refuses empty files.
            if (!bytes || !has_jpeg_signature(*bytes)) return Answer::bytes({});
            return Answer::bytes(std::move(*bytes));
          }));
}

void remove_tray_image(App& app, Call& call) {
  respond(call, with_folder_locked(app, [&](const path& folder) {
            return answer_of(remove_file_if_present(folder, kTrayImageFile));
          }));
}

void save_sound(App& app, Call& call) {
  auto slot = slot_header(call);
  auto file = slot ? sound_file_of(*slot) : std::nullopt;
  // The slot is judged before the body, so a call that lacks both is answered with "No such
  // sound."
  if (!file) return respond(call, Answer::error(kNoSuchSound));
  if (!call.raw_body) return respond(call, Answer::error(kExpectedBytes));
  respond(call, with_folder_locked(app, [&](const path& folder) {
            // The false skips the JPEG check; for a sound only emptiness and size are tested,
            // whatever its format.
            return store_upload(folder, *file, *call.raw_body, kSoundLimit, false);
          }));
}

// The slot argument of load_sound and remove_sound; a slot that is missing,
// not a string or unknown is "No such sound." once the argument was read.
Result<std::string_view> sound_file_argument(const Call& call) {
  auto slot = platform::required_string(call, "slot");
  if (!slot) return slot.error();
  auto file = sound_file_of(slot.value());
  if (!file) return make_error(kNoSuchSound);
  // The view refers to one of the fixed file names, not to the argument's text, so it stays valid
  // after `slot` is destroyed.
  return *file;
}

void load_sound(App& app, Call& call) {
  with_arg(call, sound_file_argument(call), [&](std::string_view file) {
    return with_folder_locked(app, [&](const path& folder) {
      auto bytes = read_file_capped(folder, file, kSoundLimit);
      // As with the tray image, a sound that cannot be read gives empty bytes, while an unknown
      // slot is an error.
      return Answer::bytes(bytes ? std::move(*bytes) : std::string());
    });
  });
}

void remove_sound(App& app, Call& call) {
  with_arg(call, sound_file_argument(call), [&](std::string_view file) {
    return with_folder_locked(app, [&](const path& folder) { return answer_of(remove_file_if_present(folder, file)); });
  });
}

}  // namespace

void register_commands(CommandTable& table) {
  using channel::Runs;
  table.add("save_tray_image", Runs::Main, save_tray_image);
  table.add("load_tray_image", Runs::Main, load_tray_image);
  table.add("remove_tray_image", Runs::Main, remove_tray_image);
  table.add("save_sound", Runs::Main, save_sound);
  table.add("load_sound", Runs::Main, load_sound);
  table.add("remove_sound", Runs::Main, remove_sound);
}

}  // namespace dicewick::persist
