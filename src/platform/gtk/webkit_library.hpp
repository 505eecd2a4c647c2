#pragma once
// WebKitGTK, opened at run time. Linking it would have the dynamic loader map
// and relocate it and its dependencies (JavaScriptCore, libsoup, GStreamer...)
// before main: the larger part of the time to the tray icon. The program opens
// it once the icon has been made, on a second thread while the tray docks it;
// every WebKitGTK or libsoup call goes through webkit().
#include <webkit2/webkit2.h>

#include "base/result.hpp"

namespace dicewick::platform::gtk {

// The functions used, without their "webkit_" prefix.
#define DICEWICK_WEBKIT_FUNCTIONS(X)                        \
  X(application_info_new)                                   \
  X(application_info_set_name)                              \
  X(application_info_set_version)                           \
  X(application_info_unref)                                 \
  X(automation_session_set_application_info)                \
  X(hit_test_result_get_context)                            \
  X(memory_pressure_settings_free)                          \
  X(memory_pressure_settings_new)                           \
  X(memory_pressure_settings_set_poll_interval)             \
  X(navigation_action_get_request)                          \
  X(navigation_action_is_user_gesture)                      \
  X(navigation_policy_decision_get_navigation_action)       \
  X(policy_decision_ignore)                                 \
  X(policy_decision_use)                                    \
  X(security_manager_register_uri_scheme_as_cors_enabled)   \
  X(security_manager_register_uri_scheme_as_secure)         \
  X(settings_set_enable_developer_extras)                   \
  X(settings_set_enable_write_console_messages_to_stdout)   \
  X(settings_set_javascript_can_open_windows_automatically) \
  X(uri_request_get_uri)                                    \
  X(uri_scheme_request_finish_with_response)                \
  X(uri_scheme_request_get_http_body)                       \
  X(uri_scheme_request_get_http_headers)                    \
  X(uri_scheme_request_get_http_method)                     \
  X(uri_scheme_request_get_path)                            \
  X(uri_scheme_request_get_uri)                             \
  X(uri_scheme_request_get_web_view)                        \
  X(uri_scheme_response_new)                                \
  X(uri_scheme_response_set_http_headers)                   \
  X(uri_scheme_response_set_status)                         \
  X(web_context_get_security_manager)                       \
  X(web_context_get_type)                                   \
  X(web_context_register_uri_scheme)                        \
  X(web_context_set_automation_allowed)                     \
  X(web_view_evaluate_javascript)                           \
  X(web_view_get_settings)                                  \
  X(web_view_get_type)                                      \
  X(web_view_get_uri)                                       \
  X(web_view_load_uri)                                      \
  X(web_view_set_background_color)                          \
  X(website_data_manager_new_ephemeral)

// libsoup's, which WebKitGTK brings along, without their "soup_" prefix.
#define DICEWICK_SOUP_FUNCTIONS(X) \
  X(message_headers_iter_init)     \
  X(message_headers_iter_next)     \
  X(message_headers_new)           \
  X(message_headers_replace)       \
  X(status_get_phrase)

struct WebKitLibrary {
#define DICEWICK_WEBKIT_MEMBER(name) decltype(&::webkit_##name) name = nullptr;
  DICEWICK_WEBKIT_FUNCTIONS(DICEWICK_WEBKIT_MEMBER)
#undef DICEWICK_WEBKIT_MEMBER
#define DICEWICK_SOUP_MEMBER(name) decltype(&::soup_##name) soup_##name = nullptr;
  DICEWICK_SOUP_FUNCTIONS(DICEWICK_SOUP_MEMBER)
#undef DICEWICK_SOUP_MEMBER
};

// Opens WebKitGTK and looks up every function, once; later calls answer the
// first outcome. Fails when the library or one of the functions is missing.
Result<const WebKitLibrary*> load_webkit();

// Opens the library on a thread of its own, so that the opening overlaps the
// wait for the tray to dock the icon; load_webkit() waits for it to finish.
// While the loader maps and relocates the libraries it holds a lock that
// every new thread takes (pthread_create waits for it): call this once the
// tray icon has been made, as making it (Pango's font threads, GLib's worker)
// starts threads, and after gtk_init, whose library checks would wait too.
// The environment must be set by then: the libraries' constructors read it.
void start_loading_webkit();

// The library's functions; opens it first if need be. Code that runs before
// load_webkit has been checked (tests) meets a missing library as an abort.
const WebKitLibrary& webkit();

}  // namespace dicewick::platform::gtk
