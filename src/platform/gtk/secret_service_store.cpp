/*
 * Reads, writes and deletes named secrets through libsecret's blocking calls. Each operation opens
 * its own connection, builds an attribute table from the store's service name and the key, and
 * passes both with the shared schema, so what one call stores the others find. GLib objects and
 * errors are freed by scope. A libsecret failure comes back as one fixed message; a missing item
 * is not a failure.
 */
#include "platform/gtk/secret_service_store.hpp"

#include <libsecret/secret.h>

#include <memory>

#include "base/text/utf8.hpp"

namespace dicewick::platform::gtk {

namespace {

const SecretSchema* schema() {
  static const SecretSchema value = {
      "app.dicewick.desktop.Secret",
      SECRET_SCHEMA_NONE,
      {
          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &value;
}

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct HashTableUnref {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
// unique_ptr calls no deleter for null, so a lookup that finds nothing needs no special case.
struct ValueUnref {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};

// Errors are dropped, never shown: their texts may quote the store's items.
class Failure {
 public:
  ~Failure() { g_clear_error(&error_); }
  GError** out() { return &error_; }
  bool set() const { return error_ != nullptr; }

 private:
  GError* error_ = nullptr;
};

std::unique_ptr<SecretService, GObjectUnref> connect() {
  Failure failure;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, failure.out());
  if (failure.set() && service != nullptr) {
    g_object_unref(service);
    return nullptr;
  }
  return std::unique_ptr<SecretService, GObjectUnref>(service);
}

std::unique_ptr<GHashTable, HashTableUnref> attributes(const std::string& service, std::string_view key) {
  GHashTable* table = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
  g_hash_table_insert(table, g_strdup("service"), g_strdup(service.c_str()));
  // The key is a view without a guaranteed terminator, so it is copied by length; the table frees
  // its copies with g_free.
  g_hash_table_insert(table, g_strdup("key"), g_strndup(key.data(), key.size()));
  return std::unique_ptr<GHashTable, HashTableUnref>(table);
}

Error store_error() { return make_error("the secret store is not available"); }

}  // namespace

Result<std::optional<std::string>> SecretServiceStore::get_secret(std::string_view key) {
  auto connection = connect();
  if (!connection) return store_error();
  auto wanted = attributes(service_, key);
  Failure failure;
  std::unique_ptr<SecretValue, ValueUnref> value(
      secret_service_lookup_sync(connection.get(), schema(), wanted.get(), nullptr, failure.out()));
  // The error is checked first, because a null value alone only means that no such item exists.
  if (failure.set()) return store_error();
  if (!value) return std::optional<std::string>();
  gsize length = 0;
  const gchar* bytes = secret_value_get(value.get(), &length);
  // Built by length, so that a NUL inside the secret survives to be refused below instead of
  // cutting the text short.
  std::string text(bytes != nullptr ? bytes : "", bytes != nullptr ? length : 0);
  // A secret written by someone else may be anything: only UTF-8 text counts.
  if (!text::is_valid_utf8(text) || text.find('\0') != std::string::npos) return make_error("the secret is not text");
  return std::optional<std::string>(std::move(text));
}

Status SecretServiceStore::set_secret(std::string_view key, std::string_view text) {
  auto connection = connect();
  if (!connection) return store_error();
  auto wanted = attributes(service_, key);
  std::unique_ptr<SecretValue, ValueUnref> value(secret_value_new(text.data(), static_cast<gssize>(text.size()),
                                                                  "text/plain"));
  // For people browsing the keyring; lookups go by the attributes. Key "token" in service "app"
  // gives "token.app".
  const std::string label = std::string(key) + "." + service_;
  Failure failure;
  // An item with the same attributes is replaced, so setting a key twice leaves the latest text.
  const gboolean stored = secret_service_store_sync(connection.get(), schema(), wanted.get(), SECRET_COLLECTION_DEFAULT,
                                                    label.c_str(), value.get(), nullptr, failure.out());
  if (!stored || failure.set()) return store_error();
  return {};
}

Status SecretServiceStore::delete_secret(std::string_view key) {
  auto connection = connect();
  if (!connection) return store_error();
  auto wanted = attributes(service_, key);
  Failure failure;
  // FALSE without an error means nothing was stored: that is success too.
  secret_service_clear_sync(connection.get(), schema(), wanted.get(), nullptr, failure.out());
  if (failure.set()) return store_error();
  return {};
}

}  // namespace dicewick::platform::gtk
