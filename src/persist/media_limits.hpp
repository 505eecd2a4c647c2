#pragma once
// Sizes and names of the media files the page may store.
#include <cstdint>
#include <string_view>

namespace dicewick::persist {

inline constexpr std::uint64_t kTrayImageLimit = 4'194'304;
inline constexpr std::uint64_t kSoundLimit = 2'097'152;
inline constexpr std::string_view kTrayImageFile = "tray-image.jpg";
inline constexpr std::string_view kNaturalTwentySoundFile = "natural-20-sound";
inline constexpr std::string_view kNaturalOneSoundFile = "natural-1-sound";

// Every JPEG file begins with these three bytes.
inline bool has_jpeg_signature(std::string_view bytes) { return bytes.substr(0, 3) == "\xFF\xD8\xFF"; }

}  // namespace dicewick::persist
