#pragma once
// Finishing custom-scheme requests with a status, headers and a body.
#include <webkit2/webkit2.h>

#include <string>
#include <utility>
#include <vector>

namespace dicewick::platform::gtk {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Content-Type goes into the header set itself: setting the headers drops a
// content type given on its own.
void finish_request(WebKitURISchemeRequest* request, unsigned status, const std::string& content_type, std::string body,
                    const HeaderList& headers = {});

}  // namespace dicewick::platform::gtk
