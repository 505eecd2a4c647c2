#include "platform/posix/curl_https_client.hpp"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

namespace dicewick::platform::posix {

namespace {

using Clock = std::chrono::steady_clock;

// Header heads larger than this are not an answer we want.
constexpr std::size_t kMaxHeaderBytes = 64 * 1024;
constexpr std::size_t kMaxHeaders = 200;

// The function-local static makes concurrent first calls wait until one of them has finished the
// initialisation; later calls do nothing.
void init_curl_once() {
  static const bool done = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return true;
  }();
  (void)done;
}

// One deleter with an overload for each libcurl type, since each has its own release function.
struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
  void operator()(char* text) const { curl_free(text); }
};
template <class T>
using CurlPtr = std::unique_ptr<T, CurlDeleter>;

struct Target {
  std::string host;
  long port = 443;
};

// Scheme https, a host and a port; anything else is no request address.
std::optional<Target> parse_target(const std::string& url) {
  CurlPtr<CURLU> parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return std::nullopt;
  char* scheme = nullptr;
  char* host = nullptr;
  char* port = nullptr;
  // curl_url_get hands out strings the caller must free, so each goes into a CurlPtr right after
  // its call succeeds and the early returns below release it.
  if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) return std::nullopt;
  CurlPtr<char> scheme_owned(scheme);
  if (std::string_view(scheme) != "https") return std::nullopt;
  if (curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) return std::nullopt;
  CurlPtr<char> host_owned(host);
  // CURLU_DEFAULT_PORT makes libcurl answer "443" for an https address that names no port, where
  // it would otherwise report an error.
  if (curl_url_get(parsed.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) != CURLUE_OK) return std::nullopt;
  CurlPtr<char> port_owned(port);
  Target target{host, std::strtol(port, nullptr, 10)};
  if (target.host.empty() || target.port <= 0 || target.port > 65535) return std::nullopt;
  return target;
}

// Tells whether the look-up can be skipped. The URL parser keeps the brackets around an IPv6 host,
// so brackets with something between them are enough to recognise one.
bool is_numeric_address(const std::string& host) {
  unsigned char buffer[sizeof(in6_addr)];
  if (inet_pton(AF_INET, host.c_str(), buffer) == 1) return true;
  return host.size() > 2 && host.front() == '[' && host.back() == ']';
}

// Runs the resolver on a thread of its own and waits for it at most `limit`,
// or until the client is shut down. A resolver that is still busy then is
// left to finish on its own; its result is dropped.
std::vector<std::string> resolve_within(const Resolver& resolver, const std::string& host,
                                        std::chrono::milliseconds limit, TransferStop& stop) {
  struct Shared {
    std::mutex mutex;
    std::condition_variable done_cv;
    bool done = false;
    bool stopped = false;
    std::vector<std::string> addresses;
  };
  auto shared = std::make_shared<Shared>();
  try {
    std::thread([shared, resolver, host] {
      std::vector<std::string> found = resolver(host);
      std::lock_guard lock(shared->mutex);
      shared->addresses = std::move(found);
      shared->done = true;
      shared->done_cv.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return {};
  }
  const auto watch = stop.on_stop([shared] {
    std::lock_guard lock(shared->mutex);
    shared->stopped = true;
    shared->done_cv.notify_all();
  });
  std::unique_lock lock(shared->mutex);
  if (!shared->done_cv.wait_for(lock, limit, [&] { return shared->done || shared->stopped; })) return {};
  if (shared->stopped) return {};
  return std::move(shared->addresses);
}

std::string resolve_entry(const Target& target, const std::vector<std::string>& addresses) {
  std::string entry = target.host + ":" + std::to_string(target.port) + ":";
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    if (i > 0) entry += ',';
    const bool v6 = addresses[i].find(':') != std::string::npos;
    entry += v6 ? "[" + addresses[i] + "]" : addresses[i];
  }
  return entry;
}

std::string_view trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// What the header callback collects. A head with a final status (not 1xx)
// ends the transfer: the body is never read.
struct Head {
  std::uint16_t status = 0;
  std::vector<Header> headers;
  std::size_t bytes = 0;
  bool complete = false;
};

// Reads the three digits after the first blank: "HTTP/1.1 200 OK" and "HTTP/2 200" both give 200.
// A fourth digit, as in "HTTP/2 2000", makes it no status line, and on_header then treats it as an
// ordinary header line.
std::optional<std::uint16_t> status_of_line(std::string_view line) {
  if (line.substr(0, 5) != "HTTP/") return std::nullopt;
  const auto space = line.find(' ');
  if (space == std::string_view::npos || line.size() < space + 4) return std::nullopt;
  std::uint16_t code = 0;
  for (std::size_t i = space + 1; i < space + 4; ++i) {
    if (line[i] < '0' || line[i] > '9') return std::nullopt;
    code = static_cast<std::uint16_t>(code * 10 + (line[i] - '0'));
  }
  if (line.size() > space + 4 && line[space + 4] != ' ' && line[space + 4] != '\r') return std::nullopt;
  return code;
}

// libcurl calls this once for each header line. Returning the full length continues the transfer;
// returning 0 aborts it.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* head = static_cast<Head*>(user);
  const size_t length = size * count;
  const std::string_view line(data, length);
  // The byte count is not reset by a new head, so the limit covers interim heads and the final one
  // together. Going over it leaves complete false, and post returns nothing.
  head->bytes += length;
  if (head->bytes > kMaxHeaderBytes) return 0;
  if (auto status = status_of_line(line)) {
    head->status = *status;  // a new head (after a 1xx) starts over
    head->headers.clear();
    return length;
  }
  // The blank line ends a head. After a 1xx status the transfer goes on, because the real answer
  // is still to come.
  if (trim(line).empty()) {
    if (head->status >= 200) {
      head->complete = true;
      return 0;  // stop here: the body is not read
    }
    return length;
  }
  const auto colon = line.find(':');
  // Lines without a colon and headers beyond the limit are dropped silently; the answer still
  // counts as complete.
  if (colon == std::string_view::npos || head->headers.size() >= kMaxHeaders) return length;
  std::string name(trim(line.substr(0, colon)));
  // Names are lower-cased so that lookups need one spelling. Only ASCII letters change, whatever
  // the locale.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  head->headers.emplace_back(std::move(name), std::string(trim(line.substr(colon + 1))));
  return length;
}

// A second stop in case body bytes arrive: taking 0 of them makes libcurl abort the transfer.
size_t refuse_body(char*, size_t, size_t, void*) { return 0; }

// Whether the environment names a proxy for https, in the variables libcurl
// reads (it decides on no_proxy itself).
bool environment_names_proxy() {
  for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> system_resolver(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a socket type getaddrinfo may list the same address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return {};
  std::vector<std::string> addresses;
  for (addrinfo* at = found; at != nullptr; at = at->ai_next) {
    char text[INET6_ADDRSTRLEN] = {};
    const void* raw = nullptr;
    if (at->ai_family == AF_INET) raw = &reinterpret_cast<sockaddr_in*>(at->ai_addr)->sin_addr;
    if (at->ai_family == AF_INET6) raw = &reinterpret_cast<sockaddr_in6*>(at->ai_addr)->sin6_addr;
    // Entries of other address families leave raw null and are skipped.
    if (raw == nullptr || inet_ntop(at->ai_family, raw, text, sizeof text) == nullptr) continue;
    if (std::find(addresses.begin(), addresses.end(), text) == addresses.end()) addresses.emplace_back(text);
  }
  freeaddrinfo(found);
  return addresses;
}

CurlHttpsClient::CurlHttpsClient(HttpsLimits limits, Resolver resolver)
    : limits_(limits), resolver_(std::move(resolver)) {}

void CurlHttpsClient::prepare_handle(CURL*) const {}

std::optional<HttpsAnswer> CurlHttpsClient::post(const HttpsPost& request) {
  // Shut down: not even a name look-up.
  if (stop_.stopped()) return std::nullopt;
  // At the first post, not when the client is made at start-up: it opens libcurl.
  init_curl_once();
  const auto started = Clock::now();
  const auto target = parse_target(request.url);
  if (!target) return std::nullopt;

  // Behind a proxy, the proxy resolves the host, and libcurl the proxy's
  // name (or the host's, when no_proxy exempts it) within the connect limit.
  const bool proxied = takes_environment_proxy() && environment_names_proxy();
  CurlPtr<curl_slist> resolved;
  if (!proxied && !is_numeric_address(target->host)) {
    const auto addresses = resolve_within(resolver_, target->host, limits_.resolve, stop_);
    if (addresses.empty()) return std::nullopt;
    resolved.reset(curl_slist_append(nullptr, resolve_entry(*target, addresses).c_str()));
    if (!resolved) return std::nullopt;
  }
  const auto left = limits_.total - std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
  if (left <= std::chrono::milliseconds(0)) return std::nullopt;

  CurlPtr<CURL> handle(curl_easy_init());
  if (!handle) return std::nullopt;
  CurlPtr<curl_slist> headers;
  for (const auto& [name, value] : request.headers) {
    const std::string line = name + ": " + value;
    curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
    if (!grown) return std::nullopt;
    headers.release();
    headers.reset(grown);
  }
  // An empty "Expect:" keeps libcurl from asking for 100-continue.
  curl_slist* grown = curl_slist_append(headers.get(), "Expect:");
  if (!grown) return std::nullopt;
  headers.release();
  headers.reset(grown);

  Head head;
  CURL* h = handle.get();
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_VERBOSE, 0L);
  const auto connect_limit = proxied ? limits_.resolve + limits_.connect : limits_.connect;
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::min(connect_limit, left).count()));
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
  curl_easy_setopt(h, CURLOPT_USERAGENT, "Dicewick");
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_POST, 1L);
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  // Through a proxy, the request travels only inside the tunnel, and the
  // proxy's own answer to CONNECT never reaches on_header: a 200 from it is
  // not Discord's, nor are its refusals.
  curl_easy_setopt(h, CURLOPT_HTTPPROXYTUNNEL, 1L);
  curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &head);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, refuse_body);
  if (resolved) curl_easy_setopt(h, CURLOPT_RESOLVE, resolved.get());
  prepare_handle(h);

  const CURLcode code = stop_.perform(h);
  // A complete head is the answer, however the transfer ended after it.
  (void)code;
  if (!head.complete) return std::nullopt;
  return HttpsAnswer{head.status, std::move(head.headers)};
}

}  // namespace dicewick::platform::posix
