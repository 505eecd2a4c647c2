#include "platform/gtk/secret_service_store.hpp"

#include <libsecret/secret.h>

#include <memory>
#include <utility>

#include "base/text/utf8.hpp"

namespace dicewick::platform::gtk {

namespace {

const SecretSchema* schema() {
  static const SecretSchema value = {"app.dicewick.desktop.Secret",
                                     SECRET_SCHEMA_NONE,
                                     {
                                         {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                     },
                                     0,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr};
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

gboolean cancel_now(gpointer cancellable) {
  g_cancellable_cancel(static_cast<GCancellable*>(cancellable));
  return G_SOURCE_REMOVE;
}

gboolean give_up_now(gpointer flag) {
  *static_cast<bool*>(flag) = true;
  return G_SOURCE_REMOVE;
}

GSource* attach_timer(GMainContext* context, guint after_ms, GSourceFunc fire, gpointer data) {
  GSource* timer = g_timeout_source_new(after_ms);
  g_source_set_callback(timer, fire, data, nullptr);
  g_source_attach(timer, context);
  return timer;
}

// One call to the store, from opening the connection to the answer, through
// libsecret's asynchronous calls. Their replies come to a main context of the
// call's own, pushed on the calling thread (never the program's main loop),
// and a store that has not answered within the limit is cancelled: a stopped
// daemon or a prompt nobody answers would otherwise hold the caller for
// D-Bus's own 25 s.
class BoundedCall {
 public:
  BoundedCall() : context_(g_main_context_new()), cancellable_(g_cancellable_new()) {
    g_main_context_push_thread_default(context_);
    const auto limit = static_cast<guint>(SecretServiceStore::kAnswerLimit.count());
    limit_ = attach_timer(context_, limit, cancel_now, cancellable_);
    // A cancelled call answers at once; should one not, stop waiting anyway
    // (its late answer is never run: nothing runs this context afterwards).
    give_up_ = attach_timer(context_, limit + 1000, give_up_now, &gave_up_);
  }
  ~BoundedCall() {
    g_source_destroy(limit_);
    g_source_unref(limit_);
    g_source_destroy(give_up_);
    g_source_unref(give_up_);
    // The dropped connection ends its signal subscriptions with a release
    // posted to this context (GDBus frees their data only when it runs): run
    // what is ready, never waiting, before the context goes.
    while (g_main_context_iteration(context_, FALSE)) {
    }
    if (result_ != nullptr) g_object_unref(result_);
    g_main_context_pop_thread_default(context_);
    g_object_unref(cancellable_);
    g_main_context_unref(context_);
  }
  BoundedCall(const BoundedCall&) = delete;
  BoundedCall& operator=(const BoundedCall&) = delete;

  GCancellable* cancellable() const { return cancellable_; }
  // The callback and its data for one asynchronous step.
  static void finished(GObject*, GAsyncResult* result, gpointer self) {
    static_cast<BoundedCall*>(self)->result_ = G_ASYNC_RESULT(g_object_ref(result));
  }
  gpointer self() { return this; }

  // The result of the step started last; null when the store never answered.
  std::unique_ptr<GAsyncResult, GObjectUnref> wait() {
    while (result_ == nullptr && !gave_up_) g_main_context_iteration(context_, TRUE);
    return std::unique_ptr<GAsyncResult, GObjectUnref>(std::exchange(result_, nullptr));
  }

 private:
  GMainContext* context_;
  GCancellable* cancellable_;
  GSource* limit_ = nullptr;
  GSource* give_up_ = nullptr;
  GAsyncResult* result_ = nullptr;
  bool gave_up_ = false;
};

// A connection of the call's own (not libsecret's shared one, whose signals
// would go to whichever context first opened it).
std::unique_ptr<SecretService, GObjectUnref> connect(BoundedCall& call) {
  secret_service_open(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_NONE, call.cancellable(), BoundedCall::finished,
                      call.self());
  auto opened = call.wait();
  if (!opened) return nullptr;
  Failure failure;
  SecretService* service = secret_service_open_finish(opened.get(), failure.out());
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
  BoundedCall call;
  auto connection = connect(call);
  if (!connection) return store_error();
  auto wanted = attributes(service_, key);
  secret_service_lookup(connection.get(), schema(), wanted.get(), call.cancellable(), BoundedCall::finished,
                        call.self());
  auto looked_up = call.wait();
  if (!looked_up) return store_error();
  Failure failure;
  std::unique_ptr<SecretValue, ValueUnref> value(
      secret_service_lookup_finish(connection.get(), looked_up.get(), failure.out()));
  if (failure.set()) return store_error();
  if (!value) return std::optional<std::string>();
  gsize length = 0;
  const gchar* bytes = secret_value_get(value.get(), &length);
  std::string text(bytes != nullptr ? bytes : "", bytes != nullptr ? length : 0);
  // A secret written by someone else may be anything: only UTF-8 text counts.
  if (!text::is_valid_utf8(text) || text.find('\0') != std::string::npos) return make_error("the secret is not text");
  return std::optional<std::string>(std::move(text));
}

Status SecretServiceStore::set_secret(std::string_view key, std::string_view text) {
  BoundedCall call;
  auto connection = connect(call);
  if (!connection) return store_error();
  auto wanted = attributes(service_, key);
  std::unique_ptr<SecretValue, ValueUnref> value(
      secret_value_new(text.data(), static_cast<gssize>(text.size()), "text/plain"));
  const std::string label = std::string(key) + "." + service_;
  secret_service_store(connection.get(), schema(), wanted.get(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.get(),
                       call.cancellable(), BoundedCall::finished, call.self());
  auto stored = call.wait();
  if (!stored) return store_error();
  Failure failure;
  const gboolean done = secret_service_store_finish(connection.get(), stored.get(), failure.out());
  if (!done || failure.set()) return store_error();
  return {};
}

Status SecretServiceStore::delete_secret(std::string_view key) {
  BoundedCall call;
  auto connection = connect(call);
  if (!connection) return store_error();
  auto wanted = attributes(service_, key);
  secret_service_clear(connection.get(), schema(), wanted.get(), call.cancellable(), BoundedCall::finished,
                       call.self());
  auto cleared = call.wait();
  if (!cleared) return store_error();
  Failure failure;
  // FALSE without an error means nothing was stored: that is success too.
  secret_service_clear_finish(connection.get(), cleared.get(), failure.out());
  if (failure.set()) return store_error();
  return {};
}

}  // namespace dicewick::platform::gtk
