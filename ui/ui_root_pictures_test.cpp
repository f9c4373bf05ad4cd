/*
 * Runs LoadWebTexture against a local HTTP server and checks the answer, the loader's texture, the
 * files in the cache folder and the number of requests. The request count is what tells a cached
 * load from a fetched one. The fixture serves one good picture and one undecodable body, and its
 * Load helper steps frames until the callback has answered.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "platform/engine/texture.h"
#include "tests/peers/http_server.h"
#include "ui/toolkit/g_loader.h"
#include "ui/toolkit/ui_test_content.h"
#include "ui/ui_root.h"

namespace Mox::Dravel {
namespace {

class UIRootPicturesTest : public Loomkit::testing::UIContentTest {
 protected:
  UIRootPicturesTest() {
    Write("placeholder.txt", "x");
    PackAndStart();
    ui = engine::GameObject::Create("UGUI")->AddComponent<UIRoot>();
    // Width and height differ from each other and from the size the texture is created with, so
    // reading 3 or 2 back proves the bytes were decoded.
    const auto png = engine.CreateObject<engine::Texture2D>("png", 3, 2)->EncodeToPNG();
    picture.assign(png.begin(), png.end());
    server.Route("/pic.png", [this](const peers::HttpRequestRecord&) {
      return peers::HttpReply{200, {}, picture};
    });
    // Answers with status 200, so the failure comes from decoding and not from the request.
    server.Route("/bad.png", [](const peers::HttpRequestRecord&) {
      return peers::HttpReply{200, {}, "not a picture"};
    });
  }

  // Loads into a fresh loader and steps until the answer; none when it never came.
  std::optional<bool> Load(const std::string& target, const std::string& localName,
                           std::shared_ptr<Loomkit::GLoader> loader = nullptr) {
    if (!loader) loader = std::make_shared<Loomkit::GLoader>();
    std::optional<bool> answer;
    ui->LoadWebTexture(
        server.Url(target), loader, [&](bool ok) { answer = ok; }, localName);
    StepUntil([&] { return answer.has_value(); });
    // Kept so that a test can inspect a loader that Load made itself.
    last = loader;
    return answer;
  }
  // Frames until done, polled; the loopback answers in far less than the bound.
  void StepUntil(const std::function<bool()>& done) {
    // The limit is in real time, not game time, because the server answers independently of the
    // frames. On a timeout the answer stays empty and the caller's expectation fails.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) Step();
  }
  // An empty name gives a path ending in a separator, whose parent_path() is the picture folder
  // itself.
  std::filesystem::path Cached(const std::string& name) const {
    return root / "persistent" / UIRoot::kPictureFolder / name;
  }

  peers::HttpServer server;
  std::string picture;
  UIRoot* ui;
  std::shared_ptr<Loomkit::GLoader> last;
};

// The request count goes 1, 1, 2: fetched, read from the cache, then fetched again without a local
// name.
TEST_F(UIRootPicturesTest, APictureIsCachedUnderItsLocalNameAndServedFromThere) {
  EXPECT_EQ(Load("/pic.png", "x:y//z.png"), true);
  ASSERT_NE(last->texture(), nullptr);
  EXPECT_EQ(last->texture()->nativeTexture()->width(), 3);
  EXPECT_TRUE(std::filesystem::is_regular_file(Cached("x_y_z.png")));
  EXPECT_EQ(server.RequestCount(), 1u);

  EXPECT_EQ(Load("/pic.png", "x:y//z.png"), true);
  EXPECT_EQ(server.RequestCount(), 1u) << "the second load reads the cached file";
  EXPECT_EQ(last->texture()->nativeTexture()->height(), 2);

  EXPECT_EQ(Load("/pic.png", ""), true);
  EXPECT_EQ(server.RequestCount(), 2u) << "no local name, no cache";
}

// The same loader is used for the failing loads, so its first texture must survive a missing
// picture and an undecodable one.
TEST_F(UIRootPicturesTest, FailuresReportFalseAndKeepWhatTheLoaderShowed) {
  auto loader = std::make_shared<Loomkit::GLoader>();
  ASSERT_EQ(Load("/pic.png", "", loader), true);
  const auto shown = loader->texture();
  EXPECT_EQ(Load("/missing.png", "m.png", loader), false);
  EXPECT_EQ(loader->texture(), shown);
  EXPECT_FALSE(std::filesystem::exists(Cached("m.png")));
  EXPECT_EQ(Load("/bad.png", "bad.png", loader), false);
  EXPECT_EQ(loader->texture(), shown) << "undecodable bytes leave the loader alone";
  EXPECT_FALSE(std::filesystem::exists(Cached("bad.png"))) << "only decoded bytes are cached";

  // A cached file that no longer decodes is deleted, so the next load fetches again.
  std::filesystem::create_directories(Cached("").parent_path());
  // Planted by hand, since the loader code stores only bytes that decode.
  std::ofstream(Cached("stale.png")) << "garbage";
  // The good picture on the server does not help here: the existing file is chosen as the source,
  // and this call does not fall back to the network.
  EXPECT_EQ(Load("/pic.png", "stale.png", loader), false);
  EXPECT_FALSE(std::filesystem::exists(Cached("stale.png")));
  // Taken after the failed load, so the refetch makes it one more and the ".." load two more.
  const auto before = server.RequestCount();
  EXPECT_EQ(Load("/pic.png", "stale.png", loader), true);
  EXPECT_EQ(server.RequestCount(), before + 1);

  EXPECT_EQ(Load("/pic.png", ".."), true);
  EXPECT_TRUE(UIRoot::PictureCachePath("..").empty());
  EXPECT_TRUE(UIRoot::PictureCachePath("a\\b").empty());
  EXPECT_EQ(server.RequestCount(), before + 2) << "\"..\" is fetched, never cached";

  // The test still owns this loader, so the routine can lock it and has to notice the disposal
  // itself. Disposing before any frame is stepped puts it ahead of the answer.
  auto gone = std::make_shared<Loomkit::GLoader>();
  std::optional<bool> answer;
  ui->LoadWebTexture(
      server.Url("/pic.png"), gone, [&](bool ok) { answer = ok; }, "");
  gone->Dispose();
  StepUntil([&] { return answer.has_value(); });
  EXPECT_EQ(answer, false) << "the loader went first";
  EXPECT_EQ(gone->texture(), nullptr);
}

}  // namespace
}  // namespace Mox::Dravel
