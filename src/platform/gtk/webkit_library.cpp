#include "platform/gtk/webkit_library.hpp"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace dicewick::platform::gtk {

namespace {

// The build names it (the open-source notices list it from the same name).
constexpr const char* kLibrary = DICEWICK_WEBKIT_SONAME;

// libsoup 3, which the 4.1 API is built on. Its constructor takes GModule's
// lock, and GTK holds that lock while it opens a library of its own: opened
// on another thread the two could wait for each other (the loader's lock
// against GModule's), so it is opened on the main thread.
constexpr const char* kSoupLibrary = "libsoup-3.0.so.0";

// Libraries of WebKitGTK's whose relocations name symbols of their own by the
// ten thousand. Relocated inside WebKitGTK's open, every one of those lookups
// goes through WebKitGTK's and JavaScriptCore's large symbol tables first; a
// library opened before them finds its symbols at once. The speech voice
// (31,000 such symbols) costs about 45 ms the one way and 4 ms the other.
// Opened if present; WebKitGTK's own open decides what is missing.
constexpr const char* kOpenedFirst[] = {"libflite_cmu_time_awb.so.1", "libjavascriptcoregtk-4.1.so.0"};

// Global, so that its symbols resolve the way linked ones would (a library
// preloaded ahead of it still comes first).
Result<WebKitLibrary> open_library() {
  for (const char* first : kOpenedFirst) (void)dlopen(first, RTLD_NOW | RTLD_GLOBAL);
  if (!dlopen(kLibrary, RTLD_NOW | RTLD_GLOBAL)) {
    const char* why = dlerror();
    return make_error(std::string("cannot open ") + kLibrary + (why ? ": " + std::string(why) : ""));
  }
  WebKitLibrary library;
  std::string missing;
  auto find = [&missing](auto& slot, const char* name) {
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(RTLD_DEFAULT, name));
    if (!slot && missing.empty()) missing = name;
  };
#define DICEWICK_WEBKIT_FIND(name) find(library.name, "webkit_" #name);
  DICEWICK_WEBKIT_FUNCTIONS(DICEWICK_WEBKIT_FIND)
#undef DICEWICK_WEBKIT_FIND
#define DICEWICK_SOUP_FIND(name) find(library.soup_##name, "soup_" #name);
  DICEWICK_SOUP_FUNCTIONS(DICEWICK_SOUP_FIND)
#undef DICEWICK_SOUP_FIND
  if (!missing.empty()) return make_error(std::string(kLibrary) + " has no " + missing);
  return library;
}

}  // namespace

Result<const WebKitLibrary*> load_webkit() {
  static std::once_flag once;
  static Result<WebKitLibrary> loaded = make_error("not loaded");
  std::call_once(once, [] { loaded = open_library(); });
  if (!loaded) return loaded.error();
  return &loaded.value();
}

void start_loading_webkit() {
  (void)dlopen(kSoupLibrary, RTLD_NOW | RTLD_GLOBAL);
  std::thread([] { (void)load_webkit(); }).detach();
}

const WebKitLibrary& webkit() {
  auto library = load_webkit();
  if (!library) {
    std::fprintf(stderr, "%s\n", library.error().message.c_str());
    std::abort();
  }
  return *library.value();
}

}  // namespace dicewick::platform::gtk
