/*
 * Wraps an in-memory body in a WebKit response and finishes the request with it, passing the body
 * on by reference count instead of copying it.
 */
#include "platform/gtk/web_response.hpp"

#include <libsoup/soup.h>

#include "platform/gtk/webkit_library.hpp"

namespace dicewick::platform::gtk {

void finish_request(WebKitURISchemeRequest* request, unsigned status, const std::string& content_type, std::string body,
                    const HeaderList& headers) {
  // On the heap because the stream may be read after this function returns; dropping the last
  // reference to the bytes deletes it.
  auto* owned = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer data) { delete static_cast<std::string*>(data); }, owned);
  gsize size = g_bytes_get_size(bytes);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit().uri_scheme_response_new(stream, static_cast<gint64>(size));
  g_object_unref(stream);
  webkit().uri_scheme_response_set_status(response, status, webkit().soup_status_get_phrase(status));
  SoupMessageHeaders* set = webkit().soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  webkit().soup_message_headers_replace(set, "Content-Type", content_type.c_str());
  // Replacing keeps one value per name: the last duplicate wins, and a Content-Type in headers
  // overrides content_type.
  for (const auto& [name, value] : headers) webkit().soup_message_headers_replace(set, name.c_str(), value.c_str());
  // The response takes ownership of the set, so it is not unreferenced here.
  webkit().uri_scheme_response_set_http_headers(response, set);
  webkit().uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

}  // namespace dicewick::platform::gtk
