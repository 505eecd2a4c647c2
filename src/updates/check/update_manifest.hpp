#pragma once
// The update server's manifest:
//   {"version": "1.0.2",
//    "platforms": {"linux-x86_64": {"url": "https://…", "signature": "<minisign signature file, base64>"}}}
// Other keys are ignored.
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "platform/updater.hpp"

namespace dicewick::updates {

// This build's entry in the manifest's platform list.
inline constexpr std::string_view kPlatformKey = "linux-x86_64";

// The update the manifest offers this platform, when its version is newer
// than `running_version`. A version that is not a semantic version, or no
// entry for this platform, offers nothing. A text that is not such a
// manifest (a repeated key included), or a newer entry whose package is
// not at an https address, is an error. The update's public key is left empty.
Result<std::optional<platform::AvailableUpdate>> read_update_manifest(std::string_view bytes,
                                                                      std::string_view running_version,
                                                                      std::string_view platform = kPlatformKey);

}  // namespace dicewick::updates
