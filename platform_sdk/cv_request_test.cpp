/*
 * Runs the request helper against a local TLS server that answers one route at once and holds the
 * other back for ten minutes. Requests are sent both as routines stepped by the engine and as a
 * blocking wait, and the tests check how each one ended and what the server received.
 */
#include "platform_sdk/cv_request.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/frame_stepping.h"
#include "platform/engine/game_object.h"
#include "platform/engine/trust_store.h"
#include "platform_sdk/cv_coroutine_starter.h"
#include "tests/peers/http_server.h"
#include "tests/peers/sdk_server.h"
#include "tests/peers/ws_test_authority.h"

namespace CorvelFramework {
namespace {

// The helper's requests against a TLS peer whose root the device trusts.
class RequestHelperTest : public testing::Test {
 protected:
  // The server's certificate is issued by authority, so that member has to be declared, and thus
  // built, before server.
  RequestHelperTest() : server(authority.Issue({"IP:127.0.0.1"})) {
    engine::TrustStore::AddAuthority(authority.certificatePem());
    server.Route("/echo", [](const peers::HttpRequestRecord&) {
      return peers::HttpReply{200, {{"Content-Type", "text/plain"}}, "echo", {}};
    });
    server.Route("/held", [](const peers::HttpRequestRecord&) {
      return peers::HttpReply{200, {}, "late", std::chrono::minutes(10)};
    });
  }
  ~RequestHelperTest() override {
    server.Release();
    // Restores the default timeout, a process-wide value that would otherwise stay at one second
    // for later tests.
    CVRequest::SetTimeout(0);
    engine::TrustStore::Reset();
    CVCoroutineStarterManager::Reset();
  }
  static void Run(engine::Routine routine) {
    if (engine::GameObject::Find("Canvas") == nullptr) engine::GameObject::Create("Canvas");
    CVCoroutineStarterManager::Init()->StartCoroutine(std::move(routine));
  }

  engine::Engine engine;
  peers::WsTestAuthority authority;
  peers::HttpServer server;
};

TEST_F(RequestHelperTest, AGzipJsonPostSendsTheCompressedTextWithItsHeaders) {
  // The letter ä takes two bytes in UTF-8, so the comparison after unpacking also covers text
  // beyond ASCII.
  const std::string json = R"({"k":"välue","n":[1,2,3]})";
  auto request = CVRequest::GzipJsonPost(server.Url("/echo"), json);
  EXPECT_EQ(request->timeout(), CVRequest::kTimeoutSeconds);
  Run(CVRequest::Send(*request));
  // The routine advances as the engine steps, so the request has to stay alive through this loop.
  ASSERT_TRUE(engine::StepUntil(engine, [&] { return request->IsDone(); }));
  EXPECT_TRUE(CVRequest::Succeeded(*request)) << request->error();
  EXPECT_EQ(request->text(), "echo");
  const auto received = server.Requests().at(0);
  EXPECT_EQ(received.method, "POST");
  EXPECT_EQ(received.Header("Content-Type"), "application/json");
  EXPECT_EQ(received.Header("Content-Encoding"), "gzip");
  EXPECT_EQ(peers::Gunzip(received.body), json);
}

TEST_F(RequestHelperTest, EveryRequestEndsWithinTheTimeout) {
  CVRequest::SetTimeout(1);
  auto blocking = CVRequest::Get(server.Url("/held"));
  // A timeout counts as done, so SendAndWait returns true while Succeeded returns false.
  EXPECT_TRUE(CVRequest::SendAndWait(*blocking));
  EXPECT_FALSE(CVRequest::Succeeded(*blocking));
  EXPECT_EQ(blocking->error(), engine::WebRequest::kTimeoutError);

  auto stepped = CVRequest::FormPost(server.Url("/held"), {{"a", "1"}});
  Run(CVRequest::Send(*stepped));
  ASSERT_TRUE(engine::StepUntil(engine, [&] { return stepped->IsDone(); }));
  EXPECT_EQ(stepped->error(), engine::WebRequest::kTimeoutError);
  EXPECT_EQ(server.RequestCount(), 2u);
}

}  // namespace
}  // namespace CorvelFramework
