/*
 * Runs one https download through libcurl and hands the body to the caller's sink piece by piece.
 * Each call builds its own handle and keeps its state on the stack, where the write callback notes
 * why it refused a piece. Once the transfer ends, the outcomes are weighed in a fixed order: a
 * shutdown, a refusal by the callback, libcurl's own error, then the status.
 */
#include "updates/install/curl_update_transport.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace dicewick::updates {

namespace {

constexpr long kMaxRedirects = 5;
constexpr long kConnectSeconds = 10;

// State of one transfer. failure keeps the reason for a refused piece, because libcurl itself
// would report only a write error.
struct Transfer {
  const BodySink* sink = nullptr;
  std::uint64_t max_bytes = 0;
  std::uint64_t received = 0;
  std::optional<Error> failure;
};

// Returning 0 for a piece makes libcurl abort. Bytes are counted before the sink sees them: with
// max_bytes 10, pieces of 6 and 4 pass, and one more byte makes 11 and fails.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  transfer.received += length;
  if (transfer.received > transfer.max_bytes) {
    transfer.failure = make_error("the download is larger than " + std::to_string(transfer.max_bytes) + " bytes");
    return 0;
  }
  if (auto taken = (*transfer.sink)(std::string_view(data, length)); !taken) {
    transfer.failure = taken.error();
    return 0;
  }
  return length;
}

struct CurlFree {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

}  // namespace

CurlUpdateTransport::CurlUpdateTransport(CurlTransportOptions options) : options_(std::move(options)) {}

Status CurlUpdateTransport::transfer(const std::string& url, const TransferLimits& limits, const BodySink& sink) {
  // Not thread-safe in itself: done once, before the first transfer (not at
  // start-up, where the transport is made: it opens libcurl).
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::unique_ptr<CURL, CurlFree> handle(curl_easy_init());
  if (!handle) return make_error("cannot start a transfer");
  CURL* curl = handle.get();
  Transfer transfer{&sink, limits.max_bytes, 0, std::nullopt};
  char error_text[CURL_ERROR_SIZE] = {};

  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  // get() has checked only the first address; redirects are followed inside libcurl, so they are
  // held to https here.
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (options_.ca_file) curl_easy_setopt(curl, CURLOPT_CAINFO, options_.ca_file->c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.time.count()));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
  // Ends early when the server announces too large a body; on_body counts what really arrives. A 0
  // means no limit to libcurl, yet on_body then refuses the first byte.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
  curl_easy_setopt(curl, CURLOPT_USERAGENT, options_.user_agent.c_str());
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
  // A body that turns out to be an error page must not reach the sink, so
  // the status is looked at before the first piece is handed on.
  struct Guarded {
    Transfer* transfer;
    CURL* curl;
    bool checked = false;
  } guarded{&transfer, curl};
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &guarded);
  // The plus turns the lambda into a plain function pointer, which a variadic C call needs.
  curl_easy_setopt(
      curl, CURLOPT_WRITEFUNCTION, +[](char* data, std::size_t size, std::size_t count, void* user) -> std::size_t {
        auto& guard = *static_cast<Guarded*>(user);
        if (!guard.checked) {
          long status = 0;
          curl_easy_getinfo(guard.curl, CURLINFO_RESPONSE_CODE, &status);
          if (status < 200 || status > 299) {
            guard.transfer->failure = make_error(status_failure_text(status));
            return 0;
          }
          guard.checked = true;
        }
        return on_body(data, size, count, guard.transfer);
      });

  const CURLcode code = stop_.perform(curl);
  if (code == CURLE_ABORTED_BY_CALLBACK && stop_.stopped()) return make_error(kTransferStopped);
  if (transfer.failure) return *transfer.failure;
  if (code == CURLE_FILESIZE_EXCEEDED) {
    return make_error("the download is larger than " + std::to_string(limits.max_bytes) + " bytes");
  }
  if (code != CURLE_OK) return make_error(error_text[0] ? error_text : curl_easy_strerror(code));
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  // A response without a body never reaches the callback, so an empty 404 is caught only here.
  if (status < 200 || status > 299) return make_error(status_failure_text(status));
  return {};
}

}  // namespace dicewick::updates
