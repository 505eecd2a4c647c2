#pragma once
// Posting one chat message to a webhook link, and what Discord's answer means.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/https_client.hpp"

namespace dicewick::share {

// Discord's flag that keeps links in the text from unfolding into embeds.
inline constexpr std::uint32_t kSuppressEmbeds = 4;

struct WebhookMessage {
  std::string content;
  std::uint32_t flags = kSuppressEmbeds;
};

// An HTTP answer; a post without one (a transport failure) is an empty optional.
struct WebhookResponse {
  WebhookResponse(std::uint16_t status_code, std::optional<double> retry_after_seconds = std::nullopt)
      : status(status_code), retry_after(retry_after_seconds) {}
  std::uint16_t status = 0;
  std::optional<double> retry_after;  // seconds
};

enum class PostKind { Posted, Gone, RateLimited, Failed };

struct PostOutcome {
  PostKind kind = PostKind::Failed;
  std::chrono::nanoseconds pause{0};  // RateLimited only
  bool operator==(const PostOutcome&) const = default;
};

class WebhookPoster {
 public:
  virtual ~WebhookPoster() = default;
  // Blocking; about five seconds at most. Safe from several threads.
  virtual std::optional<WebhookResponse> post(const std::string& link, const WebhookMessage& message) = 0;
};

// The poster of the program: a JSON POST through an HTTPS client.
class HttpWebhookPoster final : public WebhookPoster {
 public:
  explicit HttpWebhookPoster(std::shared_ptr<platform::HttpsClient> client) : client_(std::move(client)) {}
  std::optional<WebhookResponse> post(const std::string& link, const WebhookMessage& message) override;

 private:
  std::shared_ptr<platform::HttpsClient> client_;
};

// The request body: content, allowed_mentions (nobody) and flags, pretty
// with a two-space indent, no final line break.
std::string webhook_body(const WebhookMessage& message);

// A "retry-after" value as seconds: visible ASCII, spaces and tabs only,
// trimmed, a decimal number with optional sign, fraction and exponent.
// Anything else (an HTTP date) is nothing.
std::optional<double> parse_retry_after(std::string_view value);

// 2xx Posted; 401, 403, 404 Gone; 429 RateLimited for retry_after clamped to
// 1..600 s (5 s without a usable one); everything else Failed.
PostOutcome classify_response(const std::optional<WebhookResponse>& response);

}  // namespace dicewick::share
