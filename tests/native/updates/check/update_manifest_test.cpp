// Version order and the update manifest.
#include <gtest/gtest.h>

#include "updates/check/semver.hpp"
#include "updates/check/update_manifest.hpp"

namespace {

using namespace dicewick::updates;
using dicewick::platform::AvailableUpdate;
using dicewick::platform::UpdateRequest;

// Pins how version text is parsed and ordered, and how a manifest read turns that order into an
// answer. Reading has three outcomes: an error for text that is not a usable manifest, success
// with no update, and success with the update to install. The version comparison decides between
// the last two, so a version that cannot be parsed counts as not newer instead of failing the
// read.
TEST(SemVer, OrdersVersions) {
  // Each is older than the next.
  const char* ascending[] = {"0.9.9",      "1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta",
                             "1.0.0-beta", "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",
                             "1.0.0",      "1.0.1",        "1.0.2",         "1.0.10",
                             "1.2.0",      "1.10.0",       "2.0.0"};
  // Compares the 14 neighbouring pairs in both directions. 1.0.0-beta.2 before 1.0.0-beta.11, and
  // 1.0.2 before 1.0.10, would fail if numbers were compared as text.
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    EXPECT_TRUE(is_newer_version(ascending[i + 1], ascending[i])) << ascending[i + 1] << " > " << ascending[i];
    EXPECT_FALSE(is_newer_version(ascending[i], ascending[i + 1])) << ascending[i] << " < " << ascending[i + 1];
  }
  EXPECT_FALSE(is_newer_version("1.0.1", "1.0.1"));
  EXPECT_FALSE(is_newer_version("1.0.1+build.7", "1.0.1"));  // build parts never count
}

TEST(SemVer, RefusesWhatIsNotAVersion) {
  // The last entry has a 20-digit major above the largest 64-bit value, so it must be refused and
  // not wrap round to a small number.
  for (const char* bad : {"", "1", "1.0", "1.0.0.0", "v1.0.2", "01.0.2", "1.0.02", " 1.0.2", "1.0.2 ", "1.0.2-",
                          "1.0.2-01", "1.0.2-a..b", "1.0.2+", "1.0.-1", "1.0.x", "99999999999999999999.0.0"}) {
    EXPECT_FALSE(parse_semver(bad).has_value()) << '"' << bad << '"';
    EXPECT_FALSE(is_newer_version(bad, "1.0.1")) << bad;
  }
  EXPECT_TRUE(parse_semver("1.0.2-rc.1+linux.7").has_value());
}

// The arguments are pasted in without JSON escaping, so they must not hold quotes or backslashes.
// Only the Linux entry takes the url; the Windows one differs, so picking the wrong platform shows
// up.
std::string manifest(const std::string& version, const std::string& url = "https://updates.test/dicewick-1.0.2") {
  return R"({"version":")" + version +
         R"(","notes":"ignored","platforms":{"windows-x86_64":{"url":"https://x/y","signature":"c2ln"},)"
         R"("linux-x86_64":{"url":")" +
         url + R"(","signature":"c2ln"}}})";
}

TEST(UpdateManifest, OffersOnlyANewerVersion) {
  auto newer = read_update_manifest(manifest("1.0.2"), "1.0.1");
  ASSERT_TRUE(newer.ok());
  ASSERT_TRUE(newer.value().has_value());
  EXPECT_EQ(*newer.value(), (AvailableUpdate{"1.0.2", "https://updates.test/dicewick-1.0.2", "c2ln", ""}));

  // "latest" and "1.0" do not parse, yet the read still succeeds and offers nothing.
  for (const char* version : {"1.0.1", "1.0.0", "0.9.0", "1.0.1-rc.1", "latest", "1.0"}) {
    auto offered = read_update_manifest(manifest(version), "1.0.1");
    ASSERT_TRUE(offered.ok()) << version;
    EXPECT_FALSE(offered.value().has_value()) << version;
  }
}

TEST(UpdateManifest, NoEntryForThisPlatformOffersNothing) {
  // 9.0.0 is newer than 1.0.1, so the missing platform key alone accounts for the empty answer.
  auto offered = read_update_manifest(
      R"({"version":"9.0.0","platforms":{"darwin-aarch64":{"url":"https://a/b","signature":"c2ln"}}})", "1.0.1");
  ASSERT_TRUE(offered.ok());
  EXPECT_FALSE(offered.value().has_value());
}

TEST(UpdateManifest, RefusesWhatDoesNotRead) {
  const std::string cases[] = {
      "",
      "not json",
      "[]",
      R"({"version":"1.0.2"})",
      R"({"version":102,"platforms":{}})",
      R"({"version":"1.0.2","platforms":[]})",
      R"({"version":"1.0.2","platforms":{"linux-x86_64":"https://a/b"}})",
      R"({"version":"1.0.2","platforms":{"linux-x86_64":{"url":"https://a/b"}}})",
      R"({"version":"1.0.2","platforms":{"linux-x86_64":{"url":"https://a/b","signature":"c2ln"}}},)",
      manifest("1.0.2", "http://updates.test/dicewick-1.0.2"),  // the package must come over https too
      manifest("1.0.2", "file:///tmp/dicewick"),
  };
  for (const auto& text : cases) {
    EXPECT_FALSE(read_update_manifest(text, "1.0.1").ok()) << text;
  }
}

}  // namespace
