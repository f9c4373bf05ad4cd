/*
 * Drives HttpManager end to end against a loopback server. A typical test starts a request, steps
 * engine frames until a completion is recorded, then compares it with what the server saw. The
 * server's request count is the check on attempts: it reveals retries as well as requests that
 * must not go out. SetUp installs the routine host before a request can start, and TearDown
 * removes it, because that override is static and outlasts the fixture.
 */
#include "net/http_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/engine.h"
#include "platform/engine/frame_stepping.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/web_request.h"
#include "platform/engine/web_request_pump.h"
#include "tests/peers/http_server.h"

namespace Mox::Dravel {
namespace {

using namespace std::chrono_literals;
using Fields = std::vector<std::pair<std::string, std::string>>;

// One completion as its callback saw it.
struct Completion {
  bool success = false;
  // Tells a null HttpData, as failures give, from a response whose body is empty.
  bool hasData = false;
  std::vector<std::uint8_t> data;
  std::string text;
  std::string error;
};

std::string Lower(std::string text) {
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
  // plain char above 0x7F can be.
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The headers the server saw, names lower-cased, without the two that HTTP itself requires.
Fields HeadersBeyondHostAndLength(const peers::HttpRequestRecord& record) {
  Fields headers;
  for (const auto& [name, value] : record.headers) {
    std::string lower = Lower(name);
    if (lower != "host" && lower != "content-length") headers.emplace_back(lower, value);
  }
  return headers;
}

// Stands in for the entry object, whose start-up needs a whole client around it.
class RoutineHostBehaviour : public engine::Behaviour {};

// A loopback server, an engine whose frames drive the requests, a host for their routines, and
// the completions seen.
class HttpManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = engine::GameObject::Create("PersistRoot")->AddComponent<RoutineHostBehaviour>();
    // The host is read through the fixture on each call, so a test that destroys it is seen by the
    // next attempt.
    HttpManager::SetRoutineHost([this] { return host.get(); });
    server.Route("/echo", [](const peers::HttpRequestRecord&) {
      return peers::HttpReply{200, {}, "ok", {}};
    });
    // The 60 second delay outlasts the waits here, so a request to this route ends by its timeout
    // or with its host.
    server.Route("/silent", [](const peers::HttpRequestRecord&) {
      return peers::HttpReply{200, {}, "never", 60s};
    });
  }

  // The installed function captures this fixture and would dangle in the next test if it stayed.
  void TearDown() override { HttpManager::SetRoutineHost({}); }

  // Copies what the completion delivers, so tests can inspect it after the HttpData is gone. The
  // callback holds the fixture's address and must not run after it.
  ActionHttpData Record() {
    return [this](bool success, const std::shared_ptr<const HttpData>& data,
                  const std::string& error) {
      if (!data) {
        completions.push_back({success, false, {}, {}, error});
        return;
      }
      completions.push_back({success, true, data->Data, data->Text(), error});
    };
  }

  bool StepUntil(const std::function<bool()>& condition) {
    return engine::StepUntil(engine, condition);
  }

  // Nothing is left that could report again.
  bool Settled() {
    // Both counts matter: a retry or a missing-body failure waits in a routine, and a sent request
    // waits in the pump.
    return engine.webRequests().PendingCount() == 0 && engine.routines().count() == 0;
  }

  engine::LogCapture log;
  // Members are destroyed in reverse order, so the engine with its pending requests goes before
  // the server they talk to, and the log capture goes last.
  peers::HttpServer server;
  engine::Engine engine;
  engine::Ref<RoutineHostBehaviour> host;
  std::vector<Completion> completions;
};

TEST(HttpManagerTimeoutTest, TimeoutIsInWholeSecondsRoundedDown) {
  struct Case {
    int timeoutMs;
    int seconds;
  };
  // Negative values take the default, 3000 / 1000 = 3, whatever their size; the others divide and
  // drop the remainder, so 2500 gives 2 and 999 gives 0.
  const Case cases[] = {{-1, 3},  {-5000, 3}, {0, 0},    {500, 0},
                        {999, 0}, {1000, 1},  {2500, 2}, {40000, 40}};
  for (const Case& c : cases) {
    EXPECT_EQ(HttpManager::TimeoutSeconds(c.timeoutMs), c.seconds) << c.timeoutMs;
  }
}

TEST_F(HttpManagerTest, EachOperationSendsItsMethodAndBodyAndNoHeaderBeyondItsContentType) {
  struct Case {
    std::string name;
    std::function<void(const std::string& url, ActionHttpData callback)> send;
    std::string method;
    std::string body;
    Fields headers;
  };
  const Case cases[] = {
      {"get",
       [](const std::string& url, ActionHttpData cb) { HttpManager::Get(url, cb, 0, -1); },
       "GET",
       "",
       {}},
      {"post",
       [](const std::string& url, ActionHttpData cb) {
         HttpManager::Post(url, "text/plain", "a=b", cb, 0, -1);
       },
       "POST",
       "a=b",
       {{"content-type", "text/plain"}}},
      {"post without content type",
       [](const std::string& url, ActionHttpData cb) {
         HttpManager::Post(url, "", "raw", cb, 0, -1);
       },
       "POST",
       "raw",
       {}},
      {"post json",
       [](const std::string& url, ActionHttpData cb) {
         HttpManager::PostJson(url, "{\"k\":1}", cb, 0, -1);
       },
       "POST",
       "{\"k\":1}",
       {{"content-type", "application/json"}}},
      {"put",
       [](const std::string& url, ActionHttpData cb) {
         HttpManager::Put(url, "application/xml", "<x/>", cb, 0, -1);
       },
       "PUT",
       "<x/>",
       {{"content-type", "application/xml"}}},
      {"put json of an empty body",
       [](const std::string& url, ActionHttpData cb) { HttpManager::PutJson(url, "", cb, 0, -1); },
       "PUT",
       "",
       {{"content-type", "application/json"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    completions.clear();
    // The server keeps counting across the cases, so each one is measured against the count before
    // it.
    const std::size_t before = server.RequestCount();
    c.send(server.Url("/echo"), Record());
    // Even a fast answer must not complete inside the call itself; the callback needs a later
    // frame.
    EXPECT_TRUE(completions.empty());
    ASSERT_TRUE(StepUntil([&] { return !completions.empty(); }));
    EXPECT_TRUE(Settled());
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_TRUE(completions[0].success);
    EXPECT_EQ(completions[0].text, "ok");
    EXPECT_EQ(completions[0].error, "");
    ASSERT_EQ(server.RequestCount(), before + 1);
    const peers::HttpRequestRecord seen = server.Requests().back();
    EXPECT_EQ(seen.method, c.method);
    EXPECT_EQ(seen.body, c.body);
    // Compares the whole list, so an extra header added by the client fails the case just as a
    // missing content type does.
    EXPECT_EQ(HeadersBeyondHostAndLength(seen), c.headers);
  }
}

TEST_F(HttpManagerTest, GetRetriedTwiceAgainstA404MakesThreeAttemptsAndOneFailure) {
  // No route is set for this path, so the server answers 404. Two retries after the first attempt
  // make the three requests expected below, while the callback hears of the last failure alone.
  HttpManager::Get(server.Url("/missing"), Record(), 2, -1);
  ASSERT_TRUE(StepUntil([&] { return !completions.empty(); }));
  EXPECT_TRUE(Settled());
  ASSERT_EQ(completions.size(), 1u);
  EXPECT_FALSE(completions[0].success);
  EXPECT_FALSE(completions[0].hasData);
  EXPECT_EQ(completions[0].error, "HTTP/1.1 404 Not Found");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  for (const auto& request : requests) {
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/missing");
  }
}

TEST_F(HttpManagerTest, PutThatFailsOnceIsSentAsPutAgainAndSucceeds) {
  std::atomic<int> answered = 0;
  server.Route("/store", [&](const peers::HttpRequestRecord&) {
    // The increment yields the old value: the first request sees 0 and gets 503, the second sees 1
    // and gets 200.
    if (answered++ == 0) return peers::HttpReply{503, {}, "busy", {}};
    return peers::HttpReply{200, {}, "stored", {}};
  });
  HttpManager::PutJson(server.Url("/store"), "{\"v\":2}", Record(), 1, -1);
  ASSERT_TRUE(StepUntil([&] { return !completions.empty(); }));
  EXPECT_TRUE(Settled());
  ASSERT_EQ(completions.size(), 1u);
  EXPECT_TRUE(completions[0].success);
  EXPECT_EQ(completions[0].text, "stored");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // The retry reuses the same pack, so method, body and content type must match the first
  // attempt's.
  for (const auto& request : requests) {
    EXPECT_EQ(request.method, "PUT");
    EXPECT_EQ(request.body, "{\"v\":2}");
    EXPECT_EQ(request.Header("Content-Type"), "application/json");
  }
}

TEST_F(HttpManagerTest, ServerThatNeverAnswersEndsInATimeoutAfterOneSecond) {
  // 1000 ms becomes a timeout of 1 second, and with no retries the first timeout is the final
  // outcome.
  HttpManager::Get(server.Url("/silent"), Record(), 0, 1000);
  ASSERT_TRUE(StepUntil([&] { return !completions.empty(); }));
  ASSERT_EQ(completions.size(), 1u);
  EXPECT_FALSE(completions[0].success);
  EXPECT_EQ(completions[0].error, engine::WebRequest::kTimeoutError);
  EXPECT_EQ(server.RequestCount(), 1u);
}

TEST_F(HttpManagerTest, TimeoutUnderOneSecondMeansNoTimeout) {
  // The answer takes 1.5 seconds, longer than the 1 second that rounding 999 ms up would allow, so
  // success shows that it was rounded down to 0.
  server.Route("/slow", [](const peers::HttpRequestRecord&) {
    return peers::HttpReply{200, {}, "late", 1500ms};
  });
  HttpManager::Get(server.Url("/slow"), Record(), 0, 999);
  ASSERT_TRUE(StepUntil([&] { return !completions.empty(); }));
  ASSERT_EQ(completions.size(), 1u);
  EXPECT_TRUE(completions[0].success) << completions[0].error;
  EXPECT_EQ(completions[0].text, "late");
}

TEST_F(HttpManagerTest, LargeBodiesTravelWholeBothWays) {
  std::string upload(3 * 1024 * 1024, '\0');
  // The pattern repeats every 251 bytes, which does not line up with power-of-two buffer sizes, so
  // a block that is swapped or sent twice shows up as a difference.
  for (std::size_t i = 0; i < upload.size(); ++i) upload[i] = static_cast<char>(i * 7 % 251);
  std::string answer(6 * 1024 * 1024, '\0');
  // Runs through all 256 byte values, many of them not valid UTF-8, which is why the raw data is
  // compared below and not the text.
  for (std::size_t i = 0; i < answer.size(); ++i) answer[i] = static_cast<char>(i % 256);
  server.Route("/large", [&](const peers::HttpRequestRecord&) {
    return peers::HttpReply{200, {}, answer, {}};
  });
  HttpManager::Put(server.Url("/large"), "application/octet-stream", upload, Record(), 0, -1);
  ASSERT_TRUE(StepUntil([&] { return !completions.empty(); }));
  ASSERT_EQ(completions.size(), 1u);
  ASSERT_TRUE(completions[0].success) << completions[0].error;
  // Where char is signed, a byte such as 200 reads as -56 and would not equal the 200 in the data,
  // hence the cast.
  EXPECT_TRUE(std::ranges::equal(completions[0].data, answer,
                                 [](std::uint8_t a, char b) { return a == std::uint8_t(b); }));
  ASSERT_EQ(server.RequestCount(), 1u);
  const peers::HttpRequestRecord seen = server.Requests()[0];
  // A plain comparison keeps a mismatch from printing megabytes of body.
  EXPECT_TRUE(seen.body == upload);
  // Large enough that libcurl would otherwise ask with "Expect: 100-continue" first.
  EXPECT_EQ(HeadersBeyondHostAndLength(seen),
            (Fields{{"content-type", "application/octet-stream"}}));
}

TEST_F(HttpManagerTest, MissingBodyEndsInOneFailureOnALaterFrameWithoutSending) {
  struct Case {
    std::string name;
    std::function<void(ActionHttpData callback)> send;
  };
  // This route would answer with success, so a request sent by mistake would show both in the
  // completion and in the server's count.
  const std::string url = server.Url("/echo");
  // The braces in the body's place make an optional without a value, unlike a string of length
  // zero. The two retries allowed must not be used, because Attempt reports the missing body
  // before it builds a request.
  const Case cases[] = {
      {"post", [&](ActionHttpData cb) { HttpManager::Post(url, "text/plain", {}, cb, 2, -1); }},
      {"post json", [&](ActionHttpData cb) { HttpManager::PostJson(url, {}, cb, 2, -1); }},
      {"put", [&](ActionHttpData cb) { HttpManager::Put(url, "text/plain", {}, cb, 2, -1); }},
      {"put json", [&](ActionHttpData cb) { HttpManager::PutJson(url, {}, cb, 2, -1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    completions.clear();
    c.send(Record());
    // The failure is known at once, yet it waits for the next frame, so callers never get their
    // callback from within the call.
    EXPECT_TRUE(completions.empty());
    ASSERT_TRUE(StepUntil([&] { return !completions.empty(); }));
    EXPECT_TRUE(Settled());
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_FALSE(completions[0].success);
    EXPECT_EQ(completions[0].error, HttpManager::kMissingBodyError);
  }
  EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(HttpManagerTest, RequestsEndWithTheirHostAndAreNotSentWithoutOne) {
  // A timeout of 0 never expires, so neither a timeout nor one of the three retries can end this
  // request before the host does.
  HttpManager::Get(server.Url("/silent"), Record(), 3, 0);
  // Waits until the server has the request, so that the host is destroyed while it is in flight.
  ASSERT_TRUE(StepUntil([&] { return server.RequestCount() == 1; }));
  ASSERT_EQ(engine.webRequests().PendingCount(), 1u);

  // Ending the host ends its routine, whose frame owns the request. HandleResponse is then not
  // reached, so there is no retry and no completion.
  engine::Destroy(host->gameObject());
  ASSERT_TRUE(StepUntil([&] { return Settled(); }));
  // The installed function now yields a host that is no longer alive, so BeginRoutine returns
  // before it starts a routine, and Settled holds without stepping a frame.
  HttpManager::Get(server.Url("/echo"), Record(), 0, -1);
  EXPECT_TRUE(Settled());
  EXPECT_TRUE(completions.empty());
  EXPECT_EQ(server.RequestCount(), 1u);
}

TEST_F(HttpManagerTest, RequestsAtTheSameTimeEachCompleteTheirOwnCallback) {
  for (const std::string name : {"a", "b", "c"}) {
    // The handler copies the name because it is called after this loop's variable is gone.
    server.Route("/" + name, [name](const peers::HttpRequestRecord&) {
      return peers::HttpReply{200, {}, "body " + name, {}};
    });
  }
  std::vector<std::pair<std::string, std::string>> heard;
  for (const std::string name : {"a", "b", "c", "missing"}) {
    HttpManager::Get(
        server.Url("/" + name),
        [&heard, name](bool success, const std::shared_ptr<const HttpData>& data,
                       const std::string& error) {
          // Data is null on failure, so it is read on success only.
          heard.emplace_back(name, success ? data->Text() : error);
        },
        1, -1);
  }
  ASSERT_TRUE(StepUntil([&] { return heard.size() == 4; }));
  EXPECT_TRUE(Settled());
  // Requests in flight together may finish in any order; sorting by name makes the comparison
  // independent of it.
  std::ranges::sort(heard);
  EXPECT_EQ(heard, (std::vector<std::pair<std::string, std::string>>{
                       {"a", "body a"},
                       {"b", "body b"},
                       {"c", "body c"},
                       {"missing", "HTTP/1.1 404 Not Found"}}));
  // One request each for a, b and c, and two for the missing path, which uses its one retry.
  EXPECT_EQ(server.RequestCount(), 5u);
}

}  // namespace
}  // namespace Mox::Dravel
