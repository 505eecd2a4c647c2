/*
 * Covers how a later start of the program passes its arguments to the one already running. A
 * request is cut to size, encoded to bytes, sent through a Unix socket and decoded on the other
 * side; acquire then says whether the caller is Primary or Secondary. The Primary's callback runs
 * only when the fake loop is drained, so the tests look at what was received after that. The
 * remaining tests cover the choice of the folder that holds the socket and the lock. In each test
 * the loop is declared before the instances that refer to it, so it outlives them.
 */
#include "platform/posix/unix_single_instance.hpp"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/fake/fake_clock.hpp"
#include "platform/fake/fake_event_loop.hpp"
#include "support/env_var.hpp"
#include "support/temp_folder.hpp"

namespace dicewick::platform::posix {
namespace {

namespace fs = std::filesystem;

TEST(InstanceRequest, RoundTripsArgumentsAndRepairsThem) {
  struct Case {
    std::vector<std::string> args;
    std::string folder;
    std::vector<std::string> repaired_args;
    std::string repaired_folder;
  };
  // Each byte that is not valid UTF-8 comes back as U+FFFD (EF BF BD), in the arguments and the
  // folder alike. In "/d\xe9j\xe0" the byte E9 announces a longer sequence, but only E9 is
  // replaced and the "j" after it survives. Empty arguments keep their place, and the explicit
  // length 10 keeps the text behind the embedded zero byte.
  const Case cases[] = {
      {{}, "/home/u", {}, "/home/u"},
      {{"roll", "2d6"}, "/tmp", {"roll", "2d6"}, "/tmp"},
      {{"", "dicewick://roll/1d20"}, "", {"", "dicewick://roll/1d20"}, ""},
      {{"caf\xc3\xa9", "bad\xff"}, "/d\xe9j\xe0", {"caf\xc3\xa9", "bad\xef\xbf\xbd"}, "/d\xef\xbf\xbdj\xef\xbf\xbd"},
      {{std::string("nul\0inside", 10)}, "/", {std::string("nul\0inside", 10)}, "/"},
  };
  for (const auto& c : cases) {
    auto encoded = encode_request({c.args, c.folder});
    ASSERT_TRUE(encoded.ok());
    auto decoded = decode_request(encoded.value());
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded.value().args, c.repaired_args);
    EXPECT_EQ(decoded.value().working_folder, c.repaired_folder);
  }
}

TEST(InstanceRequest, DamagedOrOversizedRequestsAreRefused) {
  auto good = encode_request({{"roll", "2d6"}, "/tmp"}).value();
  // In order: nothing at all, a wrong fourth byte in the mark, one byte missing, one byte too
  // many, and two bare headers. Read as little-endian 32-bit numbers, the headers claim 4294967295
  // in one and 1 followed by 65535 in the other, with no data behind them. The explicit lengths 8
  // and 12 are needed because the last one contains zero bytes.
  const std::string damaged[] = {
      "",
      "DWK0" + good.substr(4),
      good.substr(0, good.size() - 1),
      good + "x",
      std::string("DWK1\xff\xff\xff\xff", 8),
      std::string("DWK1\x01\x00\x00\x00\xff\xff\x00\x00", 12),
  };
  // The size tells the cases apart in a failure message, since the bytes themselves may not be
  // printable.
  for (const auto& bytes : damaged) EXPECT_FALSE(decode_request(bytes).ok()) << bytes.size();

  EXPECT_FALSE(encode_request({{std::string(kMaxRequestBytes, 'a')}, "/"}).ok());
  // The text here is only half the limit, kMaxRequestBytes / 8 times 4 characters. It is refused
  // because what is stored beside each argument counts as well.
  EXPECT_FALSE(encode_request({std::vector<std::string>(kMaxRequestBytes / 8, "abcd"), "/"}).ok());
  EXPECT_TRUE(encode_request({{std::string(1000, 'a')}, "/"}).ok());
}

TEST(UnixSingleInstance, SecondStartHandsItsArgumentsToTheFirst) {
  const testing::TempFolder made("dicewick-instance");
  const std::string folder = made.path().string();
  fake::FakeClock clock;
  fake::FakeEventLoop loop(clock);
  std::vector<std::pair<std::vector<std::string>, std::string>> received;
  UnixSingleInstance first(loop, "test", folder);
  // The callback writes to `received` by reference, so that vector has to be declared before the
  // instance.
  auto role = first.acquire({"first"}, "/one", [&](std::vector<std::string> args, std::string cwd) {
    received.emplace_back(std::move(args), std::move(cwd));
  });
  ASSERT_TRUE(role.ok()) << role.error().message;
  EXPECT_EQ(role.value(), InstanceRole::Primary);
  struct stat st {};
  ASSERT_EQ(stat(first.socket_path().c_str(), &st), 0);
  // Only the owner may read or write the socket; the mask removes the file type bits from the
  // mode.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Each Secondary is destroyed at the end of its round. The second round therefore also shows
  // that a departing Secondary leaves the first instance's socket working.
  for (const char* word : {"roll", "dicewick://roll/2d6"}) {
    UnixSingleInstance second(loop, "test", folder);
    // This returns before the loop has run, so a hand-over cannot depend on the first instance's
    // main loop being free. A Secondary's own callback must never be called.
    auto second_role = second.acquire({word, "bad\xff"}, "/two", [](auto, auto) { ADD_FAILURE(); });
    ASSERT_TRUE(second_role.ok()) << second_role.error().message;
    EXPECT_EQ(second_role.value(), InstanceRole::Secondary);
  }
  // Delivered through the main loop only.
  EXPECT_TRUE(received.empty());
  loop.drain();
  // Two entries, in the order of the starts. The first instance's own "first" is not delivered to
  // itself.
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].first, (std::vector<std::string>{"roll", "bad\xef\xbf\xbd"}));
  EXPECT_EQ(received[1].first[0], "dicewick://roll/2d6");
  EXPECT_EQ(received[1].second, "/two");
}

TEST(InstanceRequest, AnOversizedRequestIsCutToWhatAHandOverCarries) {
  const std::string folder = "/home/u";
  const InstanceRequest small{{"roll", "2d6"}, folder};
  EXPECT_EQ(fit_request(small).args, small.args);
  // One request is too long because of a single argument, the other because of the number of short
  // ones.
  const InstanceRequest cases[] = {
      {{"dicewick", std::string(kMaxRequestBytes, 'a'), "tail"}, folder},
      {std::vector<std::string>(kMaxRequestBytes / 8, "abcd"), folder},
  };
  for (const auto& request : cases) {
    const InstanceRequest fitted = fit_request(request);
    auto encoded = encode_request(fitted);
    ASSERT_TRUE(encoded.ok()) << encoded.error().message;
    // Cutting must not waste room: fewer than 8 bytes may stay unused.
    EXPECT_GT(encoded.value().size(), kMaxRequestBytes - 8);
    EXPECT_EQ(fitted.working_folder, folder);
    // Guards the front() call below, which is undefined on an empty vector.
    ASSERT_FALSE(fitted.args.empty());
    EXPECT_EQ(fitted.args.front(), request.args.front());
    EXPECT_LE(fitted.args.size(), request.args.size());
  }
}

// The first start reads its own long command line itself; a later one hands
// over what fits and ends as a second start.
TEST(UnixSingleInstance, ArgumentsBeyondTheHandOverLimitStartAndHandOver) {
  const testing::TempFolder made("dicewick-instance");
  const std::string folder = made.path().string();
  fake::FakeClock clock;
  fake::FakeEventLoop loop(clock);
  // The text alone is 10 bytes over the limit, before anything is added for encoding.
  const std::vector<std::string> long_args{"dicewick", std::string(kMaxRequestBytes + 10, 'x')};
  std::vector<std::vector<std::string>> received;
  UnixSingleInstance first(loop, "test", folder);
  auto role = first.acquire(long_args, "/one",
                            [&](std::vector<std::string> args, std::string) { received.push_back(std::move(args)); });
  ASSERT_TRUE(role.ok()) << role.error().message;
  EXPECT_EQ(role.value(), InstanceRole::Primary);

  UnixSingleInstance second(loop, "test", folder);
  auto second_role = second.acquire(long_args, "/two", [](auto, auto) { ADD_FAILURE(); });
  ASSERT_TRUE(second_role.ok()) << second_role.error().message;
  EXPECT_EQ(second_role.value(), InstanceRole::Secondary);
  loop.drain();
  ASSERT_EQ(received.size(), 1u);
  // Both arguments arrive: the long one is shortened, not dropped.
  ASSERT_EQ(received[0].size(), 2u);
  EXPECT_EQ(received[0][0], "dicewick");
  EXPECT_GT(received[0][1].size(), kMaxRequestBytes / 2);
}

TEST(UnixSingleInstance, StaleSocketOfACrashedInstanceIsReplaced) {
  const testing::TempFolder made("dicewick-instance");
  const std::string folder = made.path().string();
  fake::FakeClock clock;
  fake::FakeEventLoop loop(clock);
  // A socket file with nobody behind it and no lock held.
  std::string stale = folder + "/test.sock";
  { std::ofstream(stale) << "stale"; }
  UnixSingleInstance first(loop, "test", folder);
  auto role = first.acquire({}, "/", [](auto, auto) {});
  ASSERT_TRUE(role.ok()) << role.error().message;
  EXPECT_EQ(role.value(), InstanceRole::Primary);
  // The planted file is a regular one, so finding a socket at the same path proves that it was
  // replaced.
  struct stat st {};
  ASSERT_EQ(stat(stale.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
}

TEST(UnixSingleInstance, AfterTheFirstEndsTheNextStartIsPrimary) {
  const testing::TempFolder made("dicewick-instance");
  const std::string folder = made.path().string();
  fake::FakeClock clock;
  fake::FakeEventLoop loop(clock);
  {
    UnixSingleInstance first(loop, "test", folder);
    // value_or(Secondary) turns an error into a mismatch, so a failed acquire cannot pass as
    // Primary.
    ASSERT_EQ(first.acquire({}, "/", [](auto, auto) {}).value_or(InstanceRole::Secondary), InstanceRole::Primary);
  }
  // Checked before `next` exists, because its acquire would create the socket again.
  EXPECT_FALSE(fs::exists(folder + "/test.sock"));
  UnixSingleInstance next(loop, "test", folder);
  EXPECT_EQ(next.acquire({}, "/", [](auto, auto) {}).value_or(InstanceRole::Secondary), InstanceRole::Primary);
}

TEST(RuntimeFolder, UsesAPrivateRuntimeFolderAndRefusesAnOpenOne) {
  const testing::TempFolder made("dicewick-instance");
  const std::string folder = made.path().string();
  testing::EnvVar runtime("XDG_RUNTIME_DIR", folder);
  EXPECT_EQ(runtime_folder().value_or(""), folder);
  // A runtime folder others can write into is not used: the fallback serves.
  chmod(folder.c_str(), 0777);
  auto fallback = runtime_folder();
  ASSERT_TRUE(fallback.ok()) << fallback.error().message;
  // The name carries the user id, so each user gets a folder of their own under the shared /tmp.
  EXPECT_EQ(fallback.value(), "/tmp/dicewick-" + std::to_string(getuid()));
}

// Runs `work` in a child process with mounts of its own and answers its exit
// code; kSkipped when the child cannot have them (not root).
constexpr int kSkipped = 77;
int in_private_mounts(const std::function<int()>& work) {
  const pid_t child = fork();
  if (child == 0) {
    // A new mount namespace may still share mount events with the old one. Marking everything
    // below "/" private keeps the mounts made by `work` from spreading back to the host.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      _exit(kSkipped);
    }
    // _exit skips destructors and exit handlers. With a normal return the child would go on
    // running the parent's tests and delete its temporary folder.
    _exit(work());
  }
  int status = 0;
  // The order matters: after a failed fork, waitpid(-1) would wait for any child. The result -1
  // also covers a child killed by a signal and cannot collide with an exit code, which is 0 to
  // 255.
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// A runtime folder that cannot be written (a read-only mount stops even
// root) is passed over like an open one, and the instance still starts.
TEST(RuntimeFolder, AReadOnlyRuntimeFolderFallsBackAndTheInstanceStarts) {
  const testing::TempFolder made("dicewick-instance");
  const std::string folder = made.path().string();
  const std::string fallback = "/tmp/dicewick-" + std::to_string(getuid());
  // The fallback folder is shared by all runs of this user, so the process id keeps two runs from
  // competing for one lock.
  const std::string name = "readonly-test-" + std::to_string(getpid());
  testing::EnvVar runtime("XDG_RUNTIME_DIR", folder);
  const int code = in_private_mounts([&] {
    // Mode 0700 makes the folder private, which leaves the read-only mount as the only reason to
    // pass it over.
    if (mount("tmpfs", folder.c_str(), "tmpfs", MS_RDONLY, "mode=0700") != 0) return kSkipped;
    if (runtime_folder().value_or("") != fallback) return 1;
    fake::FakeClock clock;
    fake::FakeEventLoop loop(clock);
    int answer = 2;
    {
      // No folder is given here, so the instance has to choose one itself.
      UnixSingleInstance instance(loop, name);
      auto role = instance.acquire({}, "/", [](auto, auto) {});
      if (role.ok() && role.value() == InstanceRole::Primary && instance.socket_path().starts_with(fallback))
        answer = 0;
    }
    // The private mount covers only `folder`, so the lock file lies in the real /tmp and would
    // stay behind. It is removed after the instance has ended.
    unlink((fallback + "/" + name + ".lock").c_str());
    return answer;
  });
  // GTEST_SKIP returns from the function it stands in, so it has to be in the test body and not in
  // the child's work.
  if (code == kSkipped) GTEST_SKIP() << "no mount namespace of its own (not root)";
  EXPECT_EQ(code, 0) << "1: the read-only folder was chosen; 2: the instance did not start";
}

}  // namespace
}  // namespace dicewick::platform::posix
