/*
 * Runs the demo server inside the test process and talks to it with the engine's own web requests,
 * to show that the root it writes out is what makes its HTTPS connection acceptable. The fixture
 * gives each test a scratch folder and clears the trust store afterwards.
 */
#include "tools/sdk_server/demo_sdk_server.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/engine/trust_store.h"
#include "platform/engine/web_request.h"
#include "platform/engine/web_request_pump.h"

namespace tools {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class DemoSdkServerTest : public ::testing::Test {
 protected:
  // The process id keeps test processes running at the same time out of each other's folder.
  DemoSdkServerTest()
      : folder(fs::temp_directory_path() / ("demo_sdk_server_" + std::to_string(::getpid()))) {
    fs::create_directories(folder);
  }
  ~DemoSdkServerTest() override {
    // The trust store is shared by the whole process, so a root added by one test would otherwise
    // still be trusted in the next.
    engine::TrustStore::Reset();
    fs::remove_all(folder);
  }

  // A form post to the order service: done and successful only over a trusted connection.
  static bool OrderAnswers(const std::string& url, std::string& body) {
    auto request = engine::WebRequest::Post(url + "/order", {{"order_id", "o-1"}});
    request->SendWebRequest();
    EXPECT_TRUE(request->Wait(20));
    body = request->text();
    return request->result() == engine::WebRequestResult::Success;
  }

  fs::path folder;
  engine::WebRequestPump pump;
};

TEST_F(DemoSdkServerTest, WritesItsUrlAndTheRootThatItsCertificateChainsTo) {
  const DemoSdkServer server(SdkServerKeys{});
  ASSERT_TRUE(server.WriteFiles(folder / "url", folder / "root.pem"));
  const std::string url = Read(folder / "url");
  EXPECT_EQ(url, server.Url() + "\n");
  EXPECT_EQ(url.rfind("https://127.0.0.1:", 0), 0u) << url;
  const std::string pem = Read(folder / "root.pem");
  EXPECT_EQ(pem, server.RootPem());
  EXPECT_EQ(pem.rfind("-----BEGIN CERTIFICATE-----", 0), 0u) << pem;

  std::string body;
  EXPECT_FALSE(OrderAnswers(server.Url(), body)) << "the root is not trusted yet";
  // The connection is refused during the TLS handshake, before any request reaches the server, so
  // its count stays at zero.
  EXPECT_EQ(server.RequestCount(), 0u);
  engine::TrustStore::AddAuthority(pem);
  ASSERT_TRUE(OrderAnswers(server.Url(), body));
  EXPECT_EQ(body, R"({"code":200,"msg":"ok","data":{"status":"paid"}})");
}

TEST_F(DemoSdkServerTest, EachRunMakesItsOwnRootAndAnUnwritableFileFails) {
  const DemoSdkServer first(SdkServerKeys{});
  const DemoSdkServer second(SdkServerKeys{});
  EXPECT_NE(first.RootPem(), second.RootPem());
  // The "missing" folder is never created. Here the PEM is written and the URL fails; in the next
  // call the PEM fails first, so the URL is not tried.
  EXPECT_FALSE(first.WriteFiles(folder / "missing" / "url", folder / "root.pem"));
  EXPECT_FALSE(first.WriteFiles(folder / "url", folder / "missing" / "root.pem"));
}

}  // namespace
}  // namespace tools
