/*
 * Starts a loopback server for each case with a certificate issued for that case's names, and
 * checks through result, body and request count whether WebRequest accepted it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/trust_store.h"
#include "platform/engine/web_request.h"
#include "platform/engine/web_request_pump.h"
#include "tests/peers/http_server.h"
#include "tests/peers/ws_test_authority.h"

namespace engine {
namespace {

// https:// requests trust the trust store's authorities and check the peer's name.
TEST(WebRequestTlsTest, OnlyATrustedPeerOfTheRightNameAnswers) {
  struct Case {
    const char* name;
    bool trusted;
    std::vector<std::string> names;
    bool succeeds;
  };
  const Case cases[] = {
      {"trusted", true, {"IP:127.0.0.1"}, true},
      {"root not trusted", false, {"IP:127.0.0.1"}, false},
      {"another host", true, {"DNS:elsewhere.test"}, false},
  };
  peers::WsTestAuthority authority;
  WebRequestPump pump;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The trust store is shared through static calls, so without this the authority added by
    // "trusted" would let "root not trusted" succeed.
    TrustStore::Reset();
    if (c.trusted) TrustStore::AddAuthority(authority.certificatePem());
    peers::HttpServer server(authority.Issue(c.names));
    server.Route("/hello", [](const peers::HttpRequestRecord&) {
      return peers::HttpReply{200, {}, "hi", {}};
    });
    auto request = WebRequest::Get(server.Url("/hello"));
    // Over plain http the certificate would play no part and the cases would prove nothing.
    ASSERT_EQ(server.Url("/hello").substr(0, 8), "https://");
    request->SendWebRequest();
    ASSERT_TRUE(request->Wait(20));
    EXPECT_EQ(request->result() == WebRequestResult::Success, c.succeeds) << request->error();
    EXPECT_EQ(request->text(), c.succeeds ? "hi" : "");
    // A count of 0 shows that the peer was rejected before any HTTP request reached it.
    EXPECT_EQ(server.RequestCount(), c.succeeds ? 1u : 0u);
  }
  TrustStore::Reset();
}

}  // namespace
}  // namespace engine
