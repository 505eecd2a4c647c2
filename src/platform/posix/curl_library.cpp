// libcurl, opened at its first use. Linked, it and what it brings (OpenSSL,
// GnuTLS, Kerberos, LDAP, libssh2, nghttp2: some forty libraries) are mapped
// and relocated before main, about 9 ms of every start, for a library only
// sharing and updates use, later. The functions the program calls are
// defined here and forward to the library's own; without the library each
// answers as libcurl does when it cannot start.
// Its checks of option types are macros that would rename the definitions.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <mutex>

namespace {

// The build names it (the open-source notices list it from the same name).
constexpr const char* kLibrary = DICEWICK_CURL_SONAME;

// clang-format off
#define DICEWICK_CURL_FUNCTIONS(X) \
  X(curl_global_init) \
  X(curl_easy_init) \
  X(curl_easy_setopt) \
  X(curl_easy_getinfo) \
  X(curl_easy_cleanup) \
  X(curl_easy_strerror) \
  X(curl_slist_append) \
  X(curl_slist_free_all) \
  X(curl_free) \
  X(curl_url) \
  X(curl_url_cleanup) \
  X(curl_url_get) \
  X(curl_url_set) \
  X(curl_multi_init) \
  X(curl_multi_add_handle) \
  X(curl_multi_remove_handle) \
  X(curl_multi_perform) \
  X(curl_multi_poll) \
  X(curl_multi_wakeup) \
  X(curl_multi_info_read) \
  X(curl_multi_cleanup)
// clang-format on

struct CurlLibrary {
#define DICEWICK_CURL_MEMBER(name) decltype(&::name) name = nullptr;
  DICEWICK_CURL_FUNCTIONS(DICEWICK_CURL_MEMBER)
#undef DICEWICK_CURL_MEMBER
  bool complete = false;
};

const CurlLibrary& curl() {
  static std::once_flag once;
  static CurlLibrary library;
  std::call_once(once, [] {
    void* handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return;
    bool complete = true;
#define DICEWICK_CURL_FIND(name)                                            \
  library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
  complete = complete && library.name != nullptr;
    DICEWICK_CURL_FUNCTIONS(DICEWICK_CURL_FIND)
#undef DICEWICK_CURL_FIND
    library.complete = complete;
  });
  return library;
}

// The one argument after an option: a long, a curl_off_t or a pointer (to
// data or to a function: the same register on this ABI), told apart by the
// option's number as libcurl itself does.
CURLcode forward_option(CURL* handle, CURLoption option, va_list args) {
  const auto call = curl().curl_easy_setopt;
  const long number = option;
  if (number < CURLOPTTYPE_OBJECTPOINT) return call(handle, option, va_arg(args, long));
  if (number >= CURLOPTTYPE_OFF_T && number < CURLOPTTYPE_BLOB) return call(handle, option, va_arg(args, curl_off_t));
  return call(handle, option, va_arg(args, void*));
}

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) { return curl().complete ? curl().curl_global_init(flags) : CURLE_FAILED_INIT; }

CURL* curl_easy_init() { return curl().complete ? curl().curl_easy_init() : nullptr; }

CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
  if (!curl().complete) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, option);
  const CURLcode code = forward_option(handle, option, args);
  va_end(args);
  return code;
}

CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
  if (!curl().complete) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, info);
  // Every query writes through one pointer.
  const CURLcode code = curl().curl_easy_getinfo(handle, info, va_arg(args, void*));
  va_end(args);
  return code;
}

void curl_easy_cleanup(CURL* handle) {
  if (curl().complete) curl().curl_easy_cleanup(handle);
}

const char* curl_easy_strerror(CURLcode code) {
  return curl().complete ? curl().curl_easy_strerror(code) : "libcurl cannot be opened";
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
  return curl().complete ? curl().curl_slist_append(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
  if (curl().complete) curl().curl_slist_free_all(list);
}

void curl_free(void* pointer) {
  if (curl().complete) curl().curl_free(pointer);
}

CURLU* curl_url() { return curl().complete ? curl().curl_url() : nullptr; }

void curl_url_cleanup(CURLU* url) {
  if (curl().complete) curl().curl_url_cleanup(url);
}

CURLUcode curl_url_get(CURLU* url, CURLUPart what, char** part, unsigned int flags) {
  return curl().complete ? curl().curl_url_get(url, what, part, flags) : CURLUE_OUT_OF_MEMORY;
}

CURLUcode curl_url_set(CURLU* url, CURLUPart what, const char* part, unsigned int flags) {
  return curl().complete ? curl().curl_url_set(url, what, part, flags) : CURLUE_OUT_OF_MEMORY;
}

CURLM* curl_multi_init() { return curl().complete ? curl().curl_multi_init() : nullptr; }

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* handle) {
  return curl().complete ? curl().curl_multi_add_handle(multi, handle) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* handle) {
  return curl().complete ? curl().curl_multi_remove_handle(multi, handle) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
  return curl().complete ? curl().curl_multi_perform(multi, running) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd extra[], unsigned int extra_count, int timeout_ms, int* ready) {
  return curl().complete ? curl().curl_multi_poll(multi, extra, extra_count, timeout_ms, ready) : CURLM_BAD_HANDLE;
}

CURLMcode curl_multi_wakeup(CURLM* multi) {
  return curl().complete ? curl().curl_multi_wakeup(multi) : CURLM_BAD_HANDLE;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* queued) {
  return curl().complete ? curl().curl_multi_info_read(multi, queued) : nullptr;
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
  return curl().complete ? curl().curl_multi_cleanup(multi) : CURLM_BAD_HANDLE;
}

}  // extern "C"
