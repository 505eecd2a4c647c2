// The updater: check and install against an update server in memory, with
// packages signed by the real minisign tool and a program file of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_folder.hpp"
#include "updates/fake/fake_update_transport.hpp"
#include "updates/install/updater.hpp"
#include "updates/update_tools.hpp"

namespace {

using namespace dicewick::updates;
using dicewick::platform::AvailableUpdate;
using dicewick::platform::UpdateRequest;
using dicewick::testing::TempFolder;
using dicewick::updates::fake::FakeUpdateTransport;
using updates_test::SigningKey;
namespace fs = std::filesystem;

// Covers the updater's own decisions with the network replaced by a transport in memory: which
// manifests lead to an offer, which packages may replace the program, and which addresses are
// refused. The transport is shared with the updater, so a test sets its replies and then reads
// which addresses were asked for. Signatures are made over a package file on disk, while the bytes
// that get installed are the ones the transport serves, which lets a test make the two differ.
// After a refusal, the program and its folder must be as they were.
constexpr const char* kEndpoint = "https://updates.test/updates/latest.json";
constexpr const char* kPackageUrl = "https://updates.test/dicewick-1.0.2";
const std::string kOldProgram = "the running program, version 1.0.1\n";
const std::string kNewProgram = "the new program, version 1.0.2\n";

class UpdaterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!key.made()) GTEST_SKIP() << "the minisign tool is not installed";
    fs::create_directories(app_folder);
    dicewick::testing::write_file(program, kOldProgram);
    // Gives the old program its execute bit; the install test looks for that bit on the file that
    // takes its place.
    fs::permissions(program, fs::perms(0755));
    dicewick::testing::write_file(folder / "package", kNewProgram);
  }

  PosixUpdater make_updater() {
    UpdaterOptions options;
    options.running_version = "1.0.1";
    options.program_path = program.string();
    return PosixUpdater(server, key.public_key_base64(), options);
  }

  AvailableUpdate offer(const std::string& signature) { return AvailableUpdate{"1.0.2", kPackageUrl, signature, ""}; }
  // The comment is signed along with the package and has to name the version on offer. The default
  // fits offer(), which is fixed at 1.0.2.
  std::string signed_package(const std::string& comment = "version:1.0.2") {
    return key.sign_base64(folder / "package", comment);
  }

  // Nothing but the program file in its folder.
  void expect_untouched() {
    EXPECT_EQ(dicewick::testing::read_file(program), kOldProgram);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(app_folder)) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"dicewick"});
  }

  TempFolder folder;
  SigningKey key{folder.path()};
  fs::path app_folder = folder / "app";
  fs::path program = app_folder / "dicewick";
  std::shared_ptr<FakeUpdateTransport> server = std::make_shared<FakeUpdateTransport>();
};

TEST_F(UpdaterTest, CheckOffersANewerVersionOnly) {
  auto updater = make_updater();
  server->serve_body(
      kEndpoint,
      R"({"version":"1.0.2","platforms":{"linux-x86_64":{"url":"https://updates.test/dicewick-1.0.2","signature":"c2ln"}}})");
  auto found = updater.check(UpdateRequest{kEndpoint, "", std::chrono::seconds(30)});
  ASSERT_TRUE(found.ok());
  ASSERT_TRUE(found.value().has_value());
  EXPECT_EQ(found.value()->version, "1.0.2");

  // Same address, new reply: the second check has to fetch the manifest again and find 1.0.0 older
  // than the running 1.0.1.
  server->serve_body(
      kEndpoint,
      R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"https://updates.test/old","signature":"c2ln"}}})");
  found = updater.check(UpdateRequest{kEndpoint, "", std::chrono::seconds(30)});
  ASSERT_TRUE(found.ok());
  EXPECT_FALSE(found.value().has_value());

  // An http address and one with no scheme at all are both refused.
  EXPECT_FALSE(
      updater.check(UpdateRequest{"http://updates.test/updates/latest.json", "", std::chrono::seconds(30)}).ok());
  EXPECT_FALSE(updater.check(UpdateRequest{"updates.test/latest.json", "", std::chrono::seconds(30)}).ok());
}

TEST_F(UpdaterTest, InstallReplacesTheProgramFileWithTheVerifiedPackage) {
  server->serve_body(kPackageUrl, kNewProgram);
  auto updater = make_updater();
  auto installed = updater.download_and_install(offer(signed_package()));
  ASSERT_TRUE(installed.ok()) << installed.error().message;
  EXPECT_EQ(dicewick::testing::read_file(program), kNewProgram);
  // The mask leaves just the owner's execute bit. Without it the new program could not be started.
  EXPECT_EQ(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
  EXPECT_EQ(server->requests(), std::vector<std::string>{kPackageUrl});  // downloaded once
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(app_folder)) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"dicewick"});  // no temporary file left
}

TEST_F(UpdaterTest, AnythingThatDoesNotVerifyLeavesTheProgramAlone) {
  SigningKey other(folder.path(), "other");
  // Each case departs from a good install in one respect. In the second the key and the bytes are
  // right, but the signed comment names 1.0.1 while the offer says 1.0.2, so an old signature
  // cannot be passed off under a newer version number. The last two carry a valid signature and
  // fail on the status.
  struct Case {
    const char* what;
    std::string body;
    std::string signature;
    long status = 200;
  } cases[] = {
      {"another key", kNewProgram, other.sign_base64(folder / "package", "version:1.0.2")},
      {"an older version's signature", kNewProgram, signed_package("version:1.0.1")},
      {"a package changed after signing", kNewProgram + "x", signed_package()},
      {"not a signature", kNewProgram, "bm90IGEgc2lnbmF0dXJl"},
      {"a 404", "", signed_package(), 404},
      {"a 500", "", signed_package(), 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server->serve(kPackageUrl, {c.status, c.body, {}});
    auto updater = make_updater();
    EXPECT_FALSE(updater.download_and_install(offer(c.signature)).ok());
    expect_untouched();
  }
}

// Served, yet never asked for: the refusal comes before any transport.
TEST_F(UpdaterTest, RefusesAnEndpointThatIsNotHttps) {
  server->serve_body(
      "http://updates.test/updates/latest.json",
      R"({"version":"1.0.2","platforms":{"linux-x86_64":{"url":"https://updates.test/dicewick-1.0.2","signature":"c2ln"}}})");
  auto updater = make_updater();
  EXPECT_FALSE(
      updater.check(UpdateRequest{"http://updates.test/updates/latest.json", "", std::chrono::seconds(30)}).ok());
  EXPECT_TRUE(server->requests().empty());
}

TEST_F(UpdaterTest, RefusesAPackageAddressThatIsNotHttps) {
  server->serve_body("http://updates.test/dicewick-1.0.2", kNewProgram);
  auto updater = make_updater();
  // The package and its signature are good, so the address alone causes the refusal. The install
  // checks it itself and does not rely on an earlier check.
  EXPECT_FALSE(
      updater.download_and_install(AvailableUpdate{"1.0.2", "http://updates.test/dicewick-1.0.2", signed_package(), ""})
          .ok());
  EXPECT_TRUE(server->requests().empty());
  expect_untouched();
}

// A program installed where the user cannot write (a system-wide install):
// nothing is downloaded or changed.
TEST_F(UpdaterTest, AFolderTheUserCannotWriteFails) {
  server->serve_body(kPackageUrl, kNewProgram);
  // Signed before the fork, while the process still has its full rights; the child may be unable
  // to read the key files.
  const std::string signature = signed_package();
  fs::permissions(folder.path(), fs::perms(0755));  // reachable, but app_folder is not writable
  // Rights given up cannot be taken back, so that happens in a child process and the tests that
  // follow keep theirs.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    bool ok;
    if (geteuid() == 0) {
      // As root every folder is writable: the install runs as nobody.
      ok = setgid(65534) == 0 && setuid(65534) == 0;
    } else {
      ok = chmod(app_folder.c_str(), 0555) == 0;
    }
    // 2 means that the setup failed, 1 that the install succeeded or asked for a download, 0 that
    // it behaved. _exit skips destructors, so the child does not remove the folder that the parent
    // still uses.
    if (!ok) _exit(2);
    auto updater = make_updater();
    const bool installed = updater.download_and_install(offer(signature)).ok();
    // After the fork the child has its own copy of the transport. Its requests do not show in the
    // parent, so they have to be judged here.
    _exit(!installed && server->requests().empty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The child's chmod acts on the real folder and outlives the child, so write permission is put
  // back here.
  fs::permissions(app_folder, fs::perms(0755));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the install did not fail before downloading";
  expect_untouched();
}

}  // namespace
