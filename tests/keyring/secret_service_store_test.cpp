// The secret store against a real GNOME Keyring (with_keyring.sh starts one),
// and without any keyring.
#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <signal.h>

#include <chrono>
#include <functional>
#include <iostream>

#include "platform/gtk/secret_service_store.hpp"

namespace dicewick::platform::gtk {
namespace {

const char* kService = "app.dicewick.desktop";
const char* kKey = "discord-webhook";
const std::string kLink = "https://discord.com/api/webhooks/1/keyring-token";

// The first read expects an empty slot, so the Keyring tests share one rule: each deletes what it
// stored under kKey before it ends. An ASSERT that returns early skips that delete and can leave
// an item behind for a later test.
TEST(Keyring, SavesReadsReplacesAndDeletes) {
  SecretServiceStore store(kService);
  EXPECT_EQ(store.get_secret(kKey).value(), std::nullopt);
  ASSERT_TRUE(store.set_secret(kKey, kLink));
  EXPECT_EQ(store.get_secret(kKey).value(), kLink);
  // A second set under the same key must replace the item, so the next read gives the text ending
  // in "2" and not the first one.
  ASSERT_TRUE(store.set_secret(kKey, kLink + "2"));
  EXPECT_EQ(store.get_secret(kKey).value(), kLink + "2");
  EXPECT_TRUE(store.delete_secret(kKey));
  EXPECT_EQ(store.get_secret(kKey).value(), std::nullopt);
  EXPECT_TRUE(store.delete_secret(kKey));  // nothing stored: still a success
}

TEST(Keyring, SandboxBuildsKeepTheirOwnSecrets) {
  SecretServiceStore production(kService);
  // Same key, different service name: the suffix alone has to keep the two items apart, for reads,
  // writes and deletes.
  SecretServiceStore sandbox(std::string(kService) + ".sandbox");
  ASSERT_TRUE(production.set_secret(kKey, kLink));
  EXPECT_EQ(sandbox.get_secret(kKey).value(), std::nullopt);
  ASSERT_TRUE(sandbox.set_secret(kKey, kLink + "-sandbox"));
  EXPECT_EQ(production.get_secret(kKey).value(), kLink);
  // Deleting the sandbox item must match on the service as well as the key, or the production item
  // read next would be gone too.
  EXPECT_TRUE(sandbox.delete_secret(kKey));
  EXPECT_EQ(production.get_secret(kKey).value(), kLink);
  EXPECT_TRUE(production.delete_secret(kKey));
}

TEST(Keyring, TheItemNamesServiceAndKey) {
  SecretServiceStore store(kService);
  ASSERT_TRUE(store.set_secret(kKey, kLink));
  // What another program (secret-tool) finds by the two attributes alone.
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr);
  ASSERT_NE(service, nullptr);
  // Made without destroy functions, so the table only borrows its keys and values. That is why
  // string constants can go in through const_cast and why the unref below frees the table alone.
  GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>(kService));
  g_hash_table_insert(attributes, const_cast<char*>("key"), const_cast<char*>(kKey));
  // With no schema given, the lookup matches on the attributes only. The result is a reference
  // this test owns and has to release.
  SecretValue* value = secret_service_lookup_sync(service, nullptr, attributes, nullptr, nullptr);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(std::string(secret_value_get_text(value)), kLink);
  secret_value_unref(value);
  g_hash_table_unref(attributes);
  g_object_unref(service);
  EXPECT_TRUE(store.delete_secret(kKey));
}

// Stores the item through libsecret directly, because the bytes are not text. It carries the same
// service and key attributes that the store looks up.
TEST(Keyring, ASecretThatIsNotUtf8IsAFailure) {
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr);
  ASSERT_NE(service, nullptr);
  static const SecretSchema schema = {"app.dicewick.desktop.Secret",
                                      SECRET_SCHEMA_NONE,
                                      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>(kService));
  g_hash_table_insert(attributes, const_cast<char*>("key"), const_cast<char*>(kKey));
  // The length is given explicitly: two bytes that can't occur in UTF-8 plus the eight of "not
  // text" make 10.
  SecretValue* raw = secret_value_new("\xFF\xFEnot text", 10, "application/octet-stream");
  ASSERT_TRUE(
      secret_service_store_sync(service, &schema, attributes, SECRET_COLLECTION_DEFAULT, "raw", raw, nullptr, nullptr));
  secret_value_unref(raw);
  g_hash_table_unref(attributes);
  g_object_unref(service);
  SecretServiceStore store(kService);
  // An absent item would be a success holding nullopt, so ok() being false separates unreadable
  // content from nothing stored.
  EXPECT_FALSE(store.get_secret(kKey).ok());
  // Deleting must work without reading the value; otherwise a bad item could not be removed.
  EXPECT_TRUE(store.delete_secret(kKey));
}

// The keyring daemon that owns the Secret Service's name on the private bus,
// stopped (alive, but it answers nothing) until the end of the scope.
class StoppedKeyring {
 public:
  // Asks the bus for the process id behind the Secret Service name and sends it SIGSTOP. Each step
  // that fails returns with pid_ still 0, so callers must check stopped() before relying on the
  // pause.
  StoppedKeyring() {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus == nullptr) return;
    GVariant* owner =
        g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "GetConnectionUnixProcessID", g_variant_new("(s)", "org.freedesktop.secrets"),
                                    G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    g_object_unref(bus);
    if (owner == nullptr) return;
    guint32 pid = 0;
    g_variant_get(owner, "(u)", &pid);
    g_variant_unref(owner);
    // The check for a positive id matters because kill with 0 would signal the test's whole
    // process group. pid_ is set only once the signal was sent.
    if (pid > 0 && kill(static_cast<pid_t>(pid), SIGSTOP) == 0) pid_ = static_cast<pid_t>(pid);
  }
  ~StoppedKeyring() {
    // Runs on an early ASSERT return as well, so the daemon isn't left paused for the tests that
    // follow.
    if (pid_ > 0) kill(pid_, SIGCONT);
  }
  bool stopped() const { return pid_ > 0; }

 private:
  // 0 means nothing was stopped and nothing needs continuing.
  pid_t pid_ = 0;
};

// Well above the store's limit, well below D-Bus's own 25 s.
constexpr auto kFailureBound = std::chrono::seconds(10);

// Sets failed to the opposite of what the call returns. The steady clock keeps a change of the
// system time out of the measurement.
std::chrono::milliseconds time_of(const std::function<bool()>& call, bool& failed) {
  const auto start = std::chrono::steady_clock::now();
  failed = !call();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

TEST(Keyring, AStoppedKeyringIsUnavailableForEveryCall) {
  SecretServiceStore store(kService);
  // Stored while the keyring still answers, so the failing get below can't be put down to a
  // missing item.
  ASSERT_TRUE(store.set_secret(kKey, kLink));
  {
    StoppedKeyring keyring;
    ASSERT_TRUE(keyring.stopped());
    // Each entry reduces its result to ok(), so three calls with different result types share one
    // timing loop.
    const std::pair<const char*, std::function<bool()>> calls[] = {
        {"get", [&] { return store.get_secret(kKey).ok(); }},
        {"set", [&] { return store.set_secret(kKey, kLink + "2").ok(); }},
        {"delete", [&] { return store.delete_secret(kKey).ok(); }},
    };
    for (const auto& [name, call] : calls) {
      SCOPED_TRACE(name);
      bool failed = false;
      const auto took = time_of(call, failed);
      std::cout << "stopped keyring: " << name << " answered after " << took.count() << " ms\n";
      EXPECT_TRUE(failed);
      // The bound holds for each call separately, so one slow call can't hide behind two quick
      // ones.
      EXPECT_LT(took, kFailureBound);
    }
  }
  // Started again, it answers as before (a call given up on may still land).
  ASSERT_TRUE(store.set_secret(kKey, kLink));
  EXPECT_EQ(store.get_secret(kKey).value(), kLink);
  EXPECT_TRUE(store.delete_secret(kKey));
}

// Needs a session where no Secret Service answers. Reading and deleting must fail here, although
// both succeed when a keyring is present and merely holds no item: callers can tell "no keyring"
// from "nothing stored".
TEST(NoKeyring, EveryCallFails) {
  SecretServiceStore store(kService);
  EXPECT_FALSE(store.set_secret(kKey, kLink).ok());
  EXPECT_FALSE(store.get_secret(kKey).ok());
  EXPECT_FALSE(store.delete_secret(kKey).ok());
}

}  // namespace
}  // namespace dicewick::platform::gtk
