#pragma once
// Semantic versions (MAJOR.MINOR.PATCH with optional pre-release and build
// parts) and their order. Update offers are compared with it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dicewick::updates {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> prerelease;  // dot-separated identifiers
};

// Nothing for a text that is not a semantic version (leading zeros, empty
// identifiers, a leading "v", blanks...). The build part is checked and dropped.
std::optional<SemVer> parse_semver(std::string_view text);

// Negative, zero or positive like strcmp; build parts never count.
int compare_semver(const SemVer& a, const SemVer& b);

// True only when both texts are versions and `offered` is newer.
bool is_newer_version(std::string_view offered, std::string_view running);

}  // namespace dicewick::updates
