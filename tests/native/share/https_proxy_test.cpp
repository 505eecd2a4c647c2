// Posting through a web proxy that the environment names, with the real
// HTTPS client: only Discord's own answer counts, and the proxy sees no more
// of the link than the host and port it is asked to connect to.
#include <gtest/gtest.h>

#include "platform/posix/curl_https_client.hpp"
#include "platform/posix/routed_https_client.hpp"
#include "share/webhook_poster.hpp"
#include "support/local_connect_proxy.hpp"
#include "support/local_https_server.hpp"

namespace dicewick::share {
namespace {

using platform::posix::Resolver;
using testing::kConnectionEstablished;
using testing::LocalConnectProxy;
using testing::LocalHttpsServer;
using testing::ProxyEnvironment;
using testing::ProxyReply;
using testing::TestCertificates;

const std::string kLink = "https://discord.com/api/webhooks/42/tok-EN_x";

// The program's own client with the test's authority trusted in place of the
// system's and nothing else changed: the proxy is the environment's. With a
// direct port, Discord's hosts are sent there when no proxy is used.
class TrustingClient final : public platform::posix::CurlHttpsClient {
 public:
  TrustingClient(std::string ca_file, Resolver resolver, int direct_port = 0)
      : CurlHttpsClient({}, std::move(resolver)), ca_file_(std::move(ca_file)) {
    if (direct_port == 0) return;
    const std::string entry = "discord.com:443:127.0.0.1:" + std::to_string(direct_port);
    connect_to_ = curl_slist_append(nullptr, entry.c_str());
  }
  ~TrustingClient() override { curl_slist_free_all(connect_to_); }

 protected:
  void prepare_handle(CURL* handle) const override {
    curl_easy_setopt(handle, CURLOPT_CAINFO, ca_file_.c_str());
    curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
    if (connect_to_) curl_easy_setopt(handle, CURLOPT_CONNECT_TO, connect_to_);
  }

 private:
  std::string ca_file_;
  curl_slist* connect_to_ = nullptr;
};

// Behind a proxy, Discord's name may resolve at the proxy only.
std::vector<std::string> resolves_nothing(const std::string&) { return {}; }

class HttpsProxy : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.running()) << "the local HTTPS server did not start";
    ASSERT_TRUE(proxy_.running()) << "the local proxy did not start";
  }

  PostOutcome post(Resolver resolver, int direct_port = 0) {
    HttpWebhookPoster poster(std::make_shared<TrustingClient>(certificates_->ca_file, resolver, direct_port));
    return classify_response(poster.post(kLink, {"hello", 4}));
  }

  std::shared_ptr<TestCertificates> certificates_ = TestCertificates::make();
  LocalHttpsServer server_{certificates_};
  LocalConnectProxy proxy_{server_.port()};
};

TEST_F(HttpsProxy, PostsGoThroughTheProxyTheEnvironmentNames) {
  const std::pair<const char*, Resolver> resolvers[] = {
      {"resolves at the proxy only", resolves_nothing},
      {"resolves here too", platform::posix::loopback_resolver},
  };
  for (const auto& [where, resolver] : resolvers) {
    for (const char* name : testing::kHttpsProxyVariables) {
      SCOPED_TRACE(std::string(name) + ", Discord's name " + where);
      const ProxyEnvironment environment(name, proxy_.url());
      const auto heads_before = proxy_.heads().size();
      const auto requests_before = server_.requests().size();
      EXPECT_EQ(post(resolver).kind, PostKind::Posted);

      const auto requests = server_.requests();
      ASSERT_EQ(requests.size(), requests_before + 1);
      EXPECT_EQ(testing::parse_request(requests.back()).request_line, "POST /api/webhooks/42/tok-EN_x HTTP/1.1");
      const auto heads = proxy_.heads();
      ASSERT_EQ(heads.size(), heads_before + 1);
      EXPECT_EQ(testing::parse_request(heads.back()).request_line, "CONNECT discord.com:443 HTTP/1.1");
    }
  }
  // Past the host and port, the link travelled only inside the tunnel.
  const std::string seen = proxy_.received();
  EXPECT_EQ(seen.find("webhooks"), std::string::npos);
  EXPECT_EQ(seen.find("tok-EN_x"), std::string::npos);
}

TEST_F(HttpsProxy, OnlyDiscordsOwnAnswerCounts) {
  const ProxyEnvironment environment("https_proxy", proxy_.url());
  struct Case {
    const char* what;
    ProxyReply reply;
  };
  const Case cases[] = {
      {"200, then closes", {kConnectionEstablished}},
      {"200, then a plain answer", {kConnectionEstablished + "HTTP/1.1 204 No Content\r\n\r\n"}},
      {"403", {"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n"}},
      {"429", {"HTTP/1.1 429 Too Many Requests\r\nRetry-After: 2\r\nContent-Length: 0\r\n\r\n"}},
      {"407", {"HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 0\r\n\r\n"}},
      {"502", {"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    proxy_.set_reply(c.reply);
    // Discord's name resolves here too, as it does on most networks.
    EXPECT_EQ(post(platform::posix::loopback_resolver).kind, PostKind::Failed);
  }
  EXPECT_EQ(proxy_.heads().size(), std::size(cases));
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(HttpsProxy, NoProxyIsRespected) {
  const ProxyEnvironment environment("https_proxy", proxy_.url(), "discord.com");
  EXPECT_EQ(post(platform::posix::loopback_resolver, server_.port()).kind, PostKind::Posted);
  EXPECT_EQ(server_.requests().size(), 1u);
  EXPECT_TRUE(proxy_.heads().empty());
}

}  // namespace
}  // namespace dicewick::share
