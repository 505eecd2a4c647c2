// The updater over real HTTPS: libcurl against a server on 127.0.0.1 whose
// certificate comes from an authority made for the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <future>
#include <mutex>
#include <thread>

#include "support/local_connect_proxy.hpp"
#include "support/local_https_server.hpp"
#include "support/loopback_listener.hpp"
#include "support/temp_folder.hpp"
#include "support/test_certificates.hpp"
#include "updates/install/curl_update_transport.hpp"
#include "updates/install/updater.hpp"
#include "updates/update_tools.hpp"

namespace {

using namespace dicewick::updates;
using dicewick::Result;
using dicewick::platform::AvailableUpdate;
using dicewick::platform::UpdateRequest;
using dicewick::testing::LocalHttpsServer;
using dicewick::testing::LoopbackAcceptor;
using dicewick::testing::ParsedRequest;
using dicewick::testing::ScriptedReply;
using dicewick::testing::TempFolder;
using dicewick::testing::TestCertificates;
using dicewick::updates::CurlTransportOptions;
using dicewick::updates::CurlUpdateTransport;
using updates_test::SigningKey;
namespace fs = std::filesystem;

// Runs the real updater and its curl transport against a local HTTPS server, from reading the
// manifest to replacing a program file in a temporary folder. offer_version() sets the manifest
// and signs the package, answer() serves both along with replies that fail, stall or redirect, and
// check() returns the offer that an install then takes. The tests compare the program's bytes and
// the names in its folder, so a changed program or a leftover download shows up. The manifest is
// shared with the server's handler and is guarded by the mutex.
const std::string kOldProgram = "the running program, version 1.0.1\n";
const std::string kNewProgram = "the new program, version 1.0.2\n";

// A listener that takes connections and never says a word.
class SilentServer {
 public:
  // The class does not call accept. The system completes the TCP connection for a listening
  // socket, so a client connects and then waits for a TLS answer that does not come.
  SilentServer() : listener_(dicewick::testing::listen_on_loopback(8)) {
    // The ASSERT macros return from the function they are in, which a constructor does not allow,
    // so a failed listen ends the program.
    if (listener_.fd < 0) std::abort();
  }
  ~SilentServer() { close(listener_.fd); }
  int port() const { return listener_.port; }

 private:
  dicewick::testing::LoopbackListener listener_;
};

// Each test gets its own folder, key and servers. The program sits alone in "app", with the
// package and the key files outside it, so that a listing of "app" shows exactly what an install
// left.
class HttpsUpdatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so the tests can rely on a working
    // key.
    if (!key.made()) GTEST_SKIP() << "the minisign tool is not installed";
    ASSERT_TRUE(server.running());
    ASSERT_GT(plain.port(), 0);
    fs::create_directories(folder / "app");
    dicewick::testing::write_file(program, kOldProgram);
    dicewick::testing::write_file(folder / "package", kNewProgram);
    server.answer_with([this](const ParsedRequest& request) { return answer(request); });
  }

  ScriptedReply answer(const ParsedRequest& request) {
    // The request line without its protocol: "GET /path".
    const std::string asked = request.request_line.substr(0, request.request_line.rfind(' '));
    if (asked == "GET /updates/latest.json") {
      std::lock_guard lock(mutex);
      return {200, {{"Content-Type", "application/json"}}, manifest};
    }
    if (asked.starts_with("GET /packages/")) {
      // The status is the end of the path: /packages/404 answers 404, and 200 alone carries the
      // real package. stoi throws if the path does not go on with a number.
      const int status = std::stoi(asked.substr(std::string("GET /packages/").size()));
      return {status, {{"Content-Type", "application/octet-stream"}}, status == 200 ? kNewProgram : "no package here"};
    }
    // 65,536 bytes, far over the 4,096-byte cap used by the test that asks for this path.
    if (asked == "GET /big") return {200, {{"Content-Type", "application/octet-stream"}}, std::string(64 * 1024, 'x')};
    if (asked == "GET /stalls") {
      // The first kilobyte of a package, then nothing until the test ends.
      ScriptedReply stalls{200, {{"Content-Type", "application/octet-stream"}}, std::string(2048, 'x')};
      // Stops halfway through the 2,048-byte body, so the client has some of the package on disk
      // and goes on waiting for the rest.
      stalls.stall_at = 1024;
      return stalls;
    }
    if (asked == "GET /moved") return {302, {{"Location", base() + "/updates/latest.json"}}};
    if (asked == "GET /to-http") {
      return {302, {{"Location", "http://127.0.0.1:" + std::to_string(plain.port()) + "/updates/latest.json"}}};
    }
    return {404};
  }

  std::string base() const { return "https://127.0.0.1:" + std::to_string(server.port()); }

  void offer_version(const std::string& version, const std::string& package_path = "/packages/200") {
    // Signs before taking the lock, which is then held only while the text is swapped. The
    // signature is over the "package" file whatever package_path says, so a path such as /big has
    // a signature that does not match what it serves.
    const std::string signature = key.sign_base64(folder / "package", "version:" + version);
    std::lock_guard lock(mutex);
    manifest = R"({"version":")" + version + R"(","platforms":{"linux-x86_64":{"url":")" + base() + package_path +
               R"(","signature":")" + signature + R"("}}})";
  }

  PosixUpdater make_updater(bool trust_test_ca = true, std::uint64_t package_cap = 1024 * 1024) {
    CurlTransportOptions transport;
    transport.user_agent = "Dicewick/1.0.1";
    // Without this the test's authority is unknown to curl, and the server's certificate is
    // refused.
    if (trust_test_ca) transport.ca_file = server.certificates().ca_file;
    UpdaterOptions options;
    options.running_version = "1.0.1";
    options.program_path = program.string();
    options.package_limits.max_bytes = package_cap;
    return PosixUpdater(std::make_shared<CurlUpdateTransport>(transport), key.public_key_base64(), options);
  }

  Result<std::optional<AvailableUpdate>> check(PosixUpdater& updater,
                                               const std::string& path = "/updates/latest.json") {
    // The request's key field stays empty, since signatures are checked with the key given to the
    // updater's constructor.
    return updater.check(UpdateRequest{base() + path, "", std::chrono::seconds(10)});
  }

  // directory_iterator gives no fixed order. The callers expect exactly one name, so there is
  // nothing to sort.
  std::vector<std::string> app_files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder / "app")) names.push_back(entry.path().filename().string());
    return names;
  }

  // Members are made from the top down, and both the key and the program path need the folder. The
  // server comes after the mutex and the manifest that its handler uses, so it is destroyed before
  // them.
  TempFolder folder;
  SigningKey key{folder.path()};
  fs::path program = folder / "app" / "dicewick";
  std::mutex mutex;
  std::string manifest;
  // The certificate is made for the address that base() puts in its URLs, because curl checks the
  // host as well as the authority.
  LocalHttpsServer server{TestCertificates::make(dicewick::testing::kLoopbackAddress)};
  // Plain HTTP on 127.0.0.1: a redirect to it must never be followed.
  LoopbackAcceptor plain{[](int client) { close(client); }};
};

TEST_F(HttpsUpdatesTest, ChecksFindOnlyNewerVersions) {
  auto updater = make_updater();
  // "one" is not a version: the check still succeeds and offers nothing, unlike the manifest cut
  // short below, which is an error.
  struct Case {
    const char* version;
    bool offered;
  } cases[] = {{"1.0.2", true}, {"1.0.1", false}, {"1.0.0", false}, {"1.0.1-rc.2", false}, {"one", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    offer_version(c.version);
    auto found = check(updater);
    ASSERT_TRUE(found.ok()) << found.error().message;
    EXPECT_EQ(found.value().has_value(), c.offered);
  }
  {
    // The lock must be released before check(). The handler takes the same mutex to answer, so
    // holding it would keep the reply from being sent.
    std::lock_guard lock(mutex);
    manifest = R"({"version":"1.0.2","platforms":)";
  }
  EXPECT_FALSE(check(updater).ok()) << "a manifest cut short";
}

TEST_F(HttpsUpdatesTest, InstallsTheSignedPackage) {
  offer_version("1.0.2");
  auto updater = make_updater();
  auto found = check(updater);
  ASSERT_TRUE(found.ok() && found.value().has_value());
  auto installed = updater.download_and_install(*found.value());
  ASSERT_TRUE(installed.ok()) << installed.error().message;
  EXPECT_EQ(dicewick::testing::read_file(program), kNewProgram);
  EXPECT_EQ(app_files(), std::vector<std::string>{"dicewick"});
}

TEST_F(HttpsUpdatesTest, FailedDownloadsLeaveTheProgramAlone) {
  // The messages tell the causes apart: two HTTP statuses and a body over the cap. Comparing the
  // exact text shows that the transfer was what failed, and not the later signature check.
  struct Case {
    const char* path;
    const char* failure;
  } cases[] = {{"/packages/404", "Download request failed with status: 404"},
               {"/packages/500", "Download request failed with status: 500"},
               {"/big", "the download is larger than 4096 bytes"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    offer_version("1.0.2", c.path);
    auto updater = make_updater(true, 4096);
    auto found = check(updater);
    ASSERT_TRUE(found.ok() && found.value().has_value());
    auto installed = updater.download_and_install(*found.value());
    ASSERT_FALSE(installed.ok());
    EXPECT_EQ(installed.error().message, c.failure);
    EXPECT_EQ(dicewick::testing::read_file(program), kOldProgram);
    EXPECT_EQ(app_files(), std::vector<std::string>{"dicewick"});
  }
}

TEST_F(HttpsUpdatesTest, RedirectsStayOnHttps) {
  offer_version("1.0.2");
  auto updater = make_updater();
  auto followed = check(updater, "/moved");
  ASSERT_TRUE(followed.ok()) << followed.error().message;
  EXPECT_TRUE(followed.value().has_value());

  EXPECT_FALSE(check(updater, "/to-http").ok());
  // No connection at all: the redirect is refused before the plain server is contacted, not after
  // its answer.
  EXPECT_EQ(plain.connections(), 0u);
}

TEST_F(HttpsUpdatesTest, AServerWithoutTheTrustedCertificateIsRefused) {
  offer_version("1.0.2");
  auto updater = make_updater(/*trust_test_ca=*/false);
  EXPECT_FALSE(check(updater).ok());
}

// Shut down at the end of the program while the package comes in: the
// download ends at once, the program file stays as it was and the partial
// download is gone; a later check fails without a transfer.
TEST_F(HttpsUpdatesTest, ShutDownEndsADownloadUnderWayAndLeavesTheProgramAlone) {
  offer_version("1.0.2", "/stalls");
  auto updater = make_updater();
  auto found = check(updater);
  ASSERT_TRUE(found.ok() && found.value().has_value());
  // The install blocks, so it runs on a thread of its own. It uses updater and found by reference;
  // both are declared before the future, whose destructor waits for the thread, so they outlive
  // it.
  auto install = std::async(std::launch::async, [&] { return updater.download_and_install(*found.value()); });
  // True once a file other than the program holds some bytes. Shutting down before that would not
  // test a download that is under way.
  const auto partial = [&] {
    for (const auto& entry : fs::directory_iterator(folder / "app")) {
      if (entry.path().filename() != "dicewick" && fs::file_size(entry.path()) > 0) return true;
    }
    return false;
  };
  while (!partial()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  updater.shut_down();
  // A guard only: the download ends as soon as the updater is shut down.
  ASSERT_EQ(install.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  const auto installed = install.get();
  ASSERT_FALSE(installed.ok());
  EXPECT_EQ(installed.error().message, dicewick::updates::kTransferStopped);
  EXPECT_EQ(dicewick::testing::read_file(program), kOldProgram);
  EXPECT_EQ(app_files(), std::vector<std::string>{"dicewick"});

  // Shutting down is final for this updater: a new check ends with the same message.
  const auto later = check(updater);
  ASSERT_FALSE(later.ok());
  EXPECT_EQ(later.error().message, dicewick::updates::kTransferStopped);
}

TEST_F(HttpsUpdatesTest, AServerThatNeverAnswersEndsAtTheLimit) {
  SilentServer silent;
  auto updater = make_updater();
  const auto started = std::chrono::steady_clock::now();
  auto found =
      updater.check(UpdateRequest{"https://127.0.0.1:" + std::to_string(silent.port()) + "/updates/latest.json", "",
                                  std::chrono::milliseconds(1500)});
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_FALSE(found.ok());
  // The lower bound, 100 ms under the 1,500 ms limit, shows that the updater really waited and was
  // not turned away at once. The upper one shows that the request's own limit ended the wait.
  EXPECT_GE(took, std::chrono::milliseconds(1400));
  EXPECT_LT(took, std::chrono::seconds(10));
}

TEST_F(HttpsUpdatesTest, ChecksGoThroughTheProxyTheEnvironmentNames) {
  offer_version("1.0.2");
  dicewick::testing::LocalConnectProxy proxy(server.port());
  ASSERT_TRUE(proxy.running());
  // Set before the updater is made and kept until the end of the test, so that the variable is in
  // place for the whole check.
  const dicewick::testing::ProxyEnvironment environment("https_proxy", proxy.url());
  auto updater = make_updater();
  auto found = check(updater);
  ASSERT_TRUE(found.ok()) << found.error().message;
  EXPECT_TRUE(found.value().has_value());
  const auto heads = proxy.heads();
  // The proxy sees one CONNECT for the server's host and port. The request for the manifest
  // travels inside the TLS tunnel.
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_EQ(dicewick::testing::parse_request(heads[0]).request_line,
            "CONNECT 127.0.0.1:" + std::to_string(server.port()) + " HTTP/1.1");
}

TEST_F(HttpsUpdatesTest, AProxysOwnAnswerIsNoManifest) {
  offer_version("1.0.2");
  dicewick::testing::LocalConnectProxy proxy(server.port());
  ASSERT_TRUE(proxy.running());
  const dicewick::testing::ProxyEnvironment environment("https_proxy", proxy.url());
  const std::string established = dicewick::testing::kConnectionEstablished;
  // A complete reply with the right Content-Length, so that it can only be refused for arriving
  // outside TLS and not for being malformed.
  const std::string plain_manifest =
      "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(manifest.size()) +
      "\r\n\r\n" + manifest;
  // A 200 to CONNECT means that the tunnel is open, so in the first three cases the TLS handshake
  // meets a closed connection or plain text. In the last three the proxy refuses the tunnel.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"200, then closes", established},
      {"200, then a manifest in the clear", established + plain_manifest},
      {"a manifest in the clear", plain_manifest},
      {"403", "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n"},
      {"429", "HTTP/1.1 429 Too Many Requests\r\nRetry-After: 2\r\nContent-Length: 0\r\n\r\n"},
      {"502", "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n"},
  };
  auto updater = make_updater();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    proxy.set_reply({c.bytes});
    auto found = check(updater);
    ASSERT_FALSE(found.ok());
    // The proxy's status is not the update server's.
    EXPECT_FALSE(found.error().message.starts_with("Download request failed with status")) << found.error().message;
  }
  // Six cases, six CONNECTs: a failed check is not tried again, not even after the 429 that names
  // a time to retry.
  EXPECT_EQ(proxy.heads().size(), std::size(cases));
}

}  // namespace
