#pragma once
// The Discord webhook link: the check that decides whether a text is one,
// and where it is kept. The link holds the webhook's token: it is a secret,
// kept only in the secret store and never shown, logged or written to a file.
#include <optional>
#include <string>
#include <string_view>

namespace dicewick::share {

// The secret store's key for the link.
inline constexpr const char* kWebhookKey = "discord-webhook";

// The link without surrounding tab, line feed, form feed, carriage return
// and space, when it is
// https://<discord host>/api/[v<1-2 digits>/]webhooks/<1-20 digits>/<1-100 of A-Za-z0-9_->
// and at most 256 bytes; otherwise nothing.
std::optional<std::string> validate_webhook_url(std::string_view text);

}  // namespace dicewick::share
