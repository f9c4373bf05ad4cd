/*
 * Runs WebRequest against a loopback HTTP server, local files and jar URLs, and checks the result,
 * code, body, headers and error it ends with. The fixture holds the server and one pump, and
 * SendWebRequest finds that pump through WebRequestPump::Current() without being handed it. Tests
 * then either step the pump with PollUntil, as frames would, or call Wait, which drives it without
 * any Poll from the test. File and jar tests first fill a folder with MakeShippedFolder, which
 * TearDown deletes. The last test stands outside the fixture because it needs a moment when no
 * pump is alive.
 */
#include "platform/engine/web_request.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/engine/http_transfer_rule.h"
#include "platform/engine/web_request_pump.h"
#include "tests/peers/http_server.h"
#include "tests/peers/loopback_port.h"

namespace engine {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using namespace std::chrono_literals;

// Longer than the one request timeout tested here, yet shorter than the 60s that "/held" keeps its
// reply, so a held request cannot pass a poll loop by simply being answered.
constexpr auto kPollLimit = 20s;

// Steps the pump as frames would until the condition holds; false when the limit ran out.
bool PollUntil(WebRequestPump& pump, const std::function<bool()>& condition) {
  auto deadline = std::chrono::steady_clock::now() + kPollLimit;
  // The condition is tested before the first Poll, so one that already holds returns true without
  // moving any transfer.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    pump.Poll();
    // Poll does not block, so this loop spins; yielding lets other threads run between rounds.
    std::this_thread::yield();
  }
  return true;
}

// True means only that the request ended, be it in success or failure, so callers still have to
// check its result.
bool PollUntilDone(WebRequestPump& pump, const WebRequest& request) {
  return PollUntil(pump, [&] { return request.IsDone(); });
}

std::string Lower(std::string text) {
  // The lambda takes unsigned char because std::tolower is undefined for the negative values a
  // plain char can hold.
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The headers the server saw, names lower-cased, without the two HTTP itself requires.
WebRequest::Fields HeadersBeyondHostAndLength(const peers::HttpRequestRecord& record) {
  // The order of record.headers is kept, so comparing with an expected list also checks the order
  // of the headers.
  WebRequest::Fields headers;
  for (const auto& [name, value] : record.headers) {
    std::string lower = Lower(name);
    if (lower != "host" && lower != "content-length") headers.emplace_back(lower, value);
  }
  return headers;
}

class WebRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Whatever is sent, the reply is "ok"; tests look at server.Requests() to see what arrived.
    server.Route("/echo", [](const peers::HttpRequestRecord&) {
      return peers::HttpReply{200, {}, "ok", {}};
    });
    // The reply is held back for 60s unless server.Release() lets it go earlier, which gives tests
    // a request that stays in progress.
    server.Route("/held", [](const peers::HttpRequestRecord&) {
      return peers::HttpReply{200, {}, "late", 60s};
    });
  }

  void TearDown() override {
    // The path stays empty in tests that never called MakeShippedFolder, and those have nothing to
    // delete.
    if (!shippedFolder.empty()) std::filesystem::remove_all(shippedFolder);
  }

  // A fresh shipped-data folder holding the given files, set on the pump.
  void MakeShippedFolder(const std::vector<std::pair<std::string, std::string>>& files) {
    // The running test's name goes into the folder name, so two tests of this fixture do not share
    // a folder.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    shippedFolder =
        std::filesystem::path(::testing::TempDir()) / (std::string("web_request_") + test->name());
    // Files left by an earlier run that did not reach TearDown would otherwise still be readable.
    std::filesystem::remove_all(shippedFolder);
    for (const auto& [relative, content] : files) {
      auto path = shippedFolder / relative;
      // This makes the shipped folder itself as well as nested ones, such as "aa" for
      // "aa/md5.bytes".
      std::filesystem::create_directories(path.parent_path());
      // The temporary stream closes at the end of the statement, so the content is on disk before
      // any request reads it; binary mode keeps the bytes unchanged.
      std::ofstream(path, std::ios::binary) << content;
    }
    pump.SetShippedDataFolder(shippedFolder);
  }

  // Members are destroyed in reverse order, so the pump goes first and aborts its requests while
  // the server still exists.
  peers::HttpServer server;
  WebRequestPump pump;
  std::filesystem::path shippedFolder;
};

TEST_F(WebRequestTest, GetSucceedsWithCodeBodyBytesAndResponseHeaders) {
  // The explicit length of 16 is needed because the text holds a zero byte: built from the bare
  // literal, the string would end after the 9 bytes of "line one\n".
  const std::string body("line one\n\0\xff tail", 16);
  server.Route("/data", [&](const peers::HttpRequestRecord&) {
    return peers::HttpReply{200, {{"X-Answer", "forty two"}}, body, {}};
  });
  auto request = WebRequest::Get(server.Url("/data?x=1"));
  request->SendWebRequest();
  // Sending alone must not finish the request; completion comes from a later Poll.
  EXPECT_FALSE(request->IsDone());
  EXPECT_EQ(request->result(), WebRequestResult::InProgress);

  ASSERT_TRUE(PollUntilDone(pump, *request));
  EXPECT_EQ(request->result(), WebRequestResult::Success);
  EXPECT_EQ(request->responseCode(), 200);
  EXPECT_EQ(request->text(), body);
  EXPECT_THAT(request->data(),
              ElementsAreArray(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
  // The server sent "X-Answer", so this also checks that header lookup ignores case.
  EXPECT_EQ(request->GetResponseHeader("x-answer"), "forty two");
  EXPECT_EQ(request->error(), "");
  EXPECT_EQ(server.Requests().at(0).target, "/data?x=1");
  EXPECT_EQ(pump.PendingCount(), 0u);
}

TEST_F(WebRequestTest, NonSuccessStatusIsProtocolErrorKeepingCodeAndBody) {
  struct Case {
    unsigned status;
    std::string expectedError;
  };
  const Case cases[] = {
      {404, "HTTP/1.1 404 Not Found"},
      {500, "HTTP/1.1 500 Internal Server Error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    // The handler refers to c and server by reference, which holds because each request is done
    // before its loop round ends.
    server.Route("/status" + std::to_string(c.status), [&](const peers::HttpRequestRecord&) {
      // A Location header is sent on purpose: with a 404 or 500 it must not be followed.
      return peers::HttpReply{c.status, {{"Location", server.Url("/echo")}}, "why", {}};
    });
    auto request = WebRequest::Get(server.Url("/status" + std::to_string(c.status)));
    request->SendWebRequest();
    ASSERT_TRUE(PollUntilDone(pump, *request));
    EXPECT_EQ(request->result(), WebRequestResult::ProtocolError);
    EXPECT_EQ(request->responseCode(), static_cast<long>(c.status));
    EXPECT_EQ(request->text(), "why");
    EXPECT_EQ(request->error(), c.expectedError);
  }
  // One request per case shows that no Location was followed, since each hop to "/echo" would have
  // added one.
  EXPECT_EQ(server.RequestCount(), std::size(cases));
}

TEST_F(WebRequestTest, RedirectsAreFollowedAFewHopsToHttpOnly) {
  // "/hop/N" sends the client on N more times before the content answers.
  server.RoutePrefix("/hop/", [&](const peers::HttpRequestRecord& request) {
    // Dropping the 5 characters of "/hop/" leaves the number: "/hop/3" gives 3 and redirects to
    // "/hop/2", until "/hop/0" answers with content.
    const int left = std::stoi(request.Path().substr(5));
    if (left == 0) return peers::HttpReply{200, {{"X-Final", "yes"}}, "arrived", {}};
    return peers::Redirect(302, server.Url("/hop/" + std::to_string(left - 1)));
  });
  for (unsigned status : {301u, 303u, 307u, 308u}) {
    server.Route("/moved" + std::to_string(status), [&, status](const peers::HttpRequestRecord&) {
      // This Location has no scheme or host, so the client must resolve it against the URL it
      // asked for.
      return peers::Redirect(status, "/hop/0");
    });
  }
  server.Route("/to-file", [](const peers::HttpRequestRecord&) {
    return peers::Redirect(302, "file:///etc/hostname");
  });
  server.Route("/nowhere", [](const peers::HttpRequestRecord&) {
    return peers::HttpReply{302, {}, "no location", {}};
  });
  struct Case {
    std::string target;
    WebRequestResult result;
    long code;
    std::string text;
    std::string error;
  };
  // The first case uses up exactly kMaxRedirects hops and reaches "/hop/0". Starting one higher,
  // the allowed hops end at "/hop/1", whose 302 then stands as the final answer and counts as a
  // protocol error. A 302 without a Location cannot be followed and ends the same way, with its
  // body kept.
  const Case cases[] = {
      {"/hop/" + std::to_string(HttpTransferRule::kMaxRedirects), WebRequestResult::Success, 200,
       "arrived", ""},
      {"/moved301", WebRequestResult::Success, 200, "arrived", ""},
      {"/moved303", WebRequestResult::Success, 200, "arrived", ""},
      {"/moved307", WebRequestResult::Success, 200, "arrived", ""},
      {"/moved308", WebRequestResult::Success, 200, "arrived", ""},
      {"/hop/" + std::to_string(HttpTransferRule::kMaxRedirects + 1),
       WebRequestResult::ProtocolError, 302, "", "HTTP/1.1 302 Found"},
      {"/nowhere", WebRequestResult::ProtocolError, 302, "no location", "HTTP/1.1 302 Found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    auto request = WebRequest::Get(server.Url(c.target));
    request->SendWebRequest();
    ASSERT_TRUE(PollUntilDone(pump, *request));
    EXPECT_EQ(request->result(), c.result);
    EXPECT_EQ(request->responseCode(), c.code);
    EXPECT_EQ(request->text(), c.text);
    EXPECT_EQ(request->error(), c.error);
    // Only the headers of the last answer may be visible: X-Final comes from "/hop/0", while a
    // Location would be left over from a redirect before it.
    if (c.result == WebRequestResult::Success) {
      EXPECT_EQ(request->GetResponseHeader("X-Final"), "yes");
      EXPECT_EQ(request->GetResponseHeader("Location"), std::nullopt);
    }
  }

  // A redirect may not leave http and https, not even for a local file.
  auto request = WebRequest::Get(server.Url("/to-file"));
  request->SendWebRequest();
  ASSERT_TRUE(PollUntilDone(pump, *request));
  EXPECT_EQ(request->result(), WebRequestResult::ConnectionError);
  EXPECT_THAT(request->error(), HasSubstr("file"));
  EXPECT_EQ(request->text(), "");
}

TEST_F(WebRequestTest, ServerSeesExactlyTheMethodBodyAndHeadersGiven) {
  // Each case brings a function that builds its request, because the cases differ in factory and
  // in the headers set before sending.
  struct Case {
    std::string name;
    std::function<std::unique_ptr<WebRequest>(const std::string& url)> make;
    std::string method;
    std::string body;
    WebRequest::Fields headers;
  };
  // An Expect header would show up in HeadersBeyondHostAndLength and fail the large put.
  const std::string bigBody(2 * 1024 * 1024, 'b');  // large enough that libcurl would send Expect
  // The expected headers are complete lists, so a default that libcurl adds by itself, such as
  // Accept, fails a case unless the caller set it.
  const Case cases[] = {
      {"get with custom headers",
       [](const std::string& url) {
         auto request = WebRequest::Get(url);
         request->SetRequestHeader("X-First", "1");
         request->SetRequestHeader("X-Second", "two words");
         // Setting a name again in other letter case replaces the value and keeps the first
         // position, so x-first is still expected before x-second.
         request->SetRequestHeader("x-first", "replaced");
         // A header with an empty value must still go out. libcurl needs a special form for this,
         // as a plain "Name:" line tells it to leave the header out.
         request->SetRequestHeader("X-Empty", "");
         return request;
       },
       "GET",
       "",
       {{"x-first", "replaced"}, {"x-second", "two words"}, {"x-empty", ""}}},
      {"post of form fields",
       [](const std::string& url) {
         // Names and values are percent-encoded, so "a b&c=d" becomes "a%20b%26c%3Dd", with the
         // space as %20 and not as a plus sign; an empty value still yields "empty=".
         return WebRequest::Post(url, {{"name", "a b&c=d"}, {"lang", "zh"}, {"empty", ""}});
       },
       "POST",
       "name=a%20b%26c%3Dd&lang=zh&empty=",
       {{"content-type", "application/x-www-form-urlencoded"}}},
      {"raw post without content type",
       [](const std::string& url) { return WebRequest::Post(url, "{\"a\":1}", ""); },
       "POST",
       "{\"a\":1}",
       {}},
      {"empty post",
       [](const std::string& url) { return WebRequest::Post(url, "", "text/plain"); },
       "POST",
       "",
       {{"content-type", "text/plain"}}},
      {"raw put with content type",
       [](const std::string& url) { return WebRequest::Put(url, "<x/>", "application/xml"); },
       "PUT",
       "<x/>",
       {{"content-type", "application/xml"}}},
      {"large put with caller's accept",
       [&](const std::string& url) {
         auto request = WebRequest::Put(url, bigBody, "application/octet-stream");
         request->SetRequestHeader("Accept", "text/plain");
         return request;
       },
       "PUT",
       bigBody,
       {{"accept", "text/plain"}, {"content-type", "application/octet-stream"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The server lives through all cases, so each is counted from where the previous one stopped.
    std::size_t before = server.RequestCount();
    auto request = c.make(server.Url("/echo"));
    request->SendWebRequest();
    ASSERT_TRUE(PollUntilDone(pump, *request));
    ASSERT_EQ(request->result(), WebRequestResult::Success) << request->error();
    // This stops the test before back() could return the previous case's record.
    ASSERT_EQ(server.RequestCount(), before + 1);
    auto seen = server.Requests().back();
    EXPECT_EQ(seen.method, c.method);
    // A plain truth check keeps the 2 MiB body out of the failure output.
    EXPECT_TRUE(seen.body == c.body);
    EXPECT_EQ(HeadersBeyondHostAndLength(seen), c.headers);
  }
}

TEST_F(WebRequestTest, HeaderWithLineBreakIsRefusedBeforeSending) {
  auto request = WebRequest::Get(server.Url("/echo"));
  // Sent as it is, the line break would end X-Bad and turn the rest into a second header,
  // X-Injected.
  request->SetRequestHeader("X-Bad", "a\r\nX-Injected: 1");
  request->SendWebRequest();
  ASSERT_TRUE(PollUntilDone(pump, *request));
  EXPECT_EQ(request->result(), WebRequestResult::DataProcessingError);
  // The error names the header at fault, and the request count below shows that the server
  // received nothing.
  EXPECT_THAT(request->error(), HasSubstr("X-Bad"));
  EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(WebRequestTest, RefusedConnectionIsConnectionError) {
  // With no listener on the port, the connection is refused at once and no timeout is needed.
  auto url = "http://127.0.0.1:" + std::to_string(peers::UnusedLoopbackPort()) + "/";
  auto request = WebRequest::Get(url);
  request->SendWebRequest();
  ASSERT_TRUE(PollUntilDone(pump, *request));
  EXPECT_EQ(request->result(), WebRequestResult::ConnectionError);
  // The code stays 0 because no HTTP response ever arrived.
  EXPECT_EQ(request->responseCode(), 0);
  EXPECT_FALSE(request->error().empty());
}

TEST_F(WebRequestTest, TimeoutEndsAHeldRequestWithConnectionError) {
  auto request = WebRequest::Get(server.Url("/held"));
  // The limit is set before sending and runs out long before "/held" would answer.
  request->SetTimeout(1);
  request->SendWebRequest();
  ASSERT_TRUE(PollUntilDone(pump, *request));
  EXPECT_EQ(request->result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(request->error(), WebRequest::kTimeoutError);
  EXPECT_EQ(request->text(), "");
}

TEST_F(WebRequestTest, DisposeAbortsARunningRequestForGood) {
  auto request = WebRequest::Get(server.Url("/held"));
  request->SendWebRequest();
  // Waiting until the server has the request makes sure that Dispose meets a transfer under way
  // and not one that has yet to connect.
  ASSERT_TRUE(PollUntil(pump, [&] { return server.RequestCount() == 1; }));
  ASSERT_FALSE(request->IsDone());

  request->Dispose();
  // Dispose completes the request by itself, without a further Poll, and takes it out of the pump.
  EXPECT_TRUE(request->IsDone());
  EXPECT_EQ(request->result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(request->error(), WebRequest::kAbortedError);
  EXPECT_EQ(pump.PendingCount(), 0u);

  // Sending after Dispose has no effect: the pump gets nothing new and the aborted result stays.
  request->SendWebRequest();
  pump.Poll();
  EXPECT_EQ(request->result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(pump.PendingCount(), 0u);
}

TEST_F(WebRequestTest, DisposeKeepsTheResultOfAFinishedRequest) {
  auto request = WebRequest::Get(server.Url("/echo"));
  // There is no SendWebRequest before this: Wait sends a request that has not been sent yet.
  // Several tests below rely on that.
  ASSERT_TRUE(request->Wait(10));
  request->Dispose();
  EXPECT_EQ(request->result(), WebRequestResult::Success);
  EXPECT_EQ(request->text(), "ok");
}

TEST_F(WebRequestTest, WaitCompletesARequestWithoutAnyPoll) {
  auto request = WebRequest::Post(server.Url("/echo"), {{"k", "v"}});
  request->SendWebRequest();
  ASSERT_TRUE(request->Wait(10));
  EXPECT_EQ(request->result(), WebRequestResult::Success);
  EXPECT_EQ(request->text(), "ok");
  EXPECT_EQ(server.Requests().at(0).body, "k=v");
}

TEST_F(WebRequestTest, WaitGivesUpAtItsLimitAndTheTransferGoesOn) {
  auto request = WebRequest::Get(server.Url("/held"));
  request->SendWebRequest();
  // Giving up only ends the waiting. The request remains with the pump, so later polls can still
  // complete it.
  EXPECT_FALSE(request->Wait(0.2));
  EXPECT_FALSE(request->IsDone());

  // This frees the held reply, which would otherwise outlast kPollLimit.
  server.Release();
  ASSERT_TRUE(PollUntilDone(pump, *request));
  EXPECT_EQ(request->result(), WebRequestResult::Success);
  EXPECT_EQ(request->text(), "late");
}

TEST_F(WebRequestTest, FileUrlReadsALocalFile) {
  MakeShippedFolder({{"plain.txt", "plain text"}});
  auto request = WebRequest::Get("file://" + (shippedFolder / "plain.txt").string());
  ASSERT_TRUE(request->Wait(10));
  EXPECT_EQ(request->result(), WebRequestResult::Success);
  EXPECT_EQ(request->text(), "plain text");

  auto missing = WebRequest::Get("file://" + (shippedFolder / "absent.txt").string());
  ASSERT_TRUE(missing->Wait(10));
  // A file that cannot be read counts as ConnectionError, and the error text carries its name.
  EXPECT_EQ(missing->result(), WebRequestResult::ConnectionError);
  EXPECT_THAT(missing->error(), HasSubstr("absent.txt"));
}

TEST_F(WebRequestTest, JarUrlReadsBelowTheShippedDataFolder) {
  MakeShippedFolder({{"cvdk_config.json", "{}"},
                     {"aa/md5.bytes", std::string("\x01\x00\x02", 3)},
                     {"odd names/a#b?c%20.txt", "odd"}});
  struct Case {
    std::string relative;
    std::string content;
  };
  // The last name holds '#', '?' and "%20" as plain characters. What follows "/assets/" is a file
  // name and not URL syntax, so nothing is cut off or decoded.
  const Case cases[] = {
      {"cvdk_config.json", "{}"},
      {"aa/md5.bytes", std::string("\x01\x00\x02", 3)},
      {"odd names/a#b?c%20.txt", "odd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relative);
    // The package path before "!/assets/" does not choose the file; content comes from the folder
    // set on the pump.
    auto request =
        WebRequest::Get("jar:file:///data/app/com.example-1/base.apk!/assets/" + c.relative);
    request->SendWebRequest();
    ASSERT_TRUE(PollUntilDone(pump, *request));
    EXPECT_EQ(request->result(), WebRequestResult::Success) << request->error();
    EXPECT_TRUE(request->text() == c.content);
  }

  auto missing = WebRequest::Get("jar:file:///base.apk!/assets/aa/none.bytes");
  ASSERT_TRUE(missing->Wait(10));
  EXPECT_EQ(missing->result(), WebRequestResult::ConnectionError);
  EXPECT_THAT(missing->error(), HasSubstr("none.bytes"));
}

TEST_F(WebRequestTest, JarUrlLeavingTheShippedDataFolderIsRefused) {
  MakeShippedFolder({{"inside.txt", "in"}});
  // The file really exists one level above the shipped folder, so a path that climbed out would
  // return "out" and not merely fail as missing.
  std::ofstream(shippedFolder.parent_path() / "outside.txt") << "out";
  // The refused names climb out directly or after first going down, start at the root, contain an
  // empty part, a backslash or a zero byte, or name no file at all. "a//inside.txt" would not
  // leave the folder but is refused for its empty part. The length 12 covers the 10 characters of
  // "inside.txt", the zero byte and the "x".
  const std::string refused[] = {
      "../outside.txt",
      "a/../../outside.txt",
      "/etc/hostname",
      "a//inside.txt",
      "..\\outside.txt",
      std::string("inside.txt\0x", 12),
      "",
      "aa/",
  };
  for (const auto& relative : refused) {
    SCOPED_TRACE(relative);
    auto request = WebRequest::Get("jar:file:///base.apk!/assets/" + relative);
    ASSERT_TRUE(request->Wait(10));
    // DataProcessingError sets a refused path apart from an acceptable one whose file is missing,
    // which gives ConnectionError.
    EXPECT_EQ(request->result(), WebRequestResult::DataProcessingError);
    EXPECT_EQ(request->text(), "");
  }
  // The file lies beside the shipped folder, so TearDown would not remove it.
  std::filesystem::remove(shippedFolder.parent_path() / "outside.txt");
}

TEST_F(WebRequestTest, JarUrlWithoutShippedDataFolderFails) {
  auto request = WebRequest::Get("jar:file:///base.apk!/assets/cvdk_config.json");
  ASSERT_TRUE(request->Wait(10));
  // The path itself is acceptable, so this fails like a missing file and not like a refused path.
  EXPECT_EQ(request->result(), WebRequestResult::ConnectionError);
  EXPECT_FALSE(request->error().empty());
}

TEST_F(WebRequestTest, LatestLivePumpIsCurrentAndItsEndAbortsItsRequests) {
  EXPECT_EQ(WebRequestPump::Current(), &pump);
  // Built outside the inner scope, the request outlives the inner pump, so what that pump's
  // destructor did to it can be checked.
  auto request = WebRequest::Get(server.Url("/held"));
  {
    WebRequestPump inner;
    EXPECT_EQ(WebRequestPump::Current(), &inner);
    request->SendWebRequest();
    // The inner pump has to be polled here, since it is the one that received the request.
    ASSERT_TRUE(PollUntil(inner, [&] { return server.RequestCount() == 1; }));
    EXPECT_EQ(pump.PendingCount(), 0u);
  }
  // With the inner pump gone, the older one that is still alive becomes current again.
  EXPECT_EQ(WebRequestPump::Current(), &pump);
  EXPECT_TRUE(request->IsDone());
  EXPECT_EQ(request->result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(request->error(), WebRequest::kAbortedError);
}

TEST(WebRequestWithoutPumpTest, SendFailsAtOnceWhenNoPumpRuns) {
  // This also checks that the fixture's pumps from earlier tests no longer count as current.
  ASSERT_EQ(WebRequestPump::Current(), nullptr);
  auto request = WebRequest::Get("http://127.0.0.1:1/");
  request->SendWebRequest();
  // Without a pump nothing could complete the request later, so it must be done when
  // SendWebRequest returns.
  EXPECT_TRUE(request->IsDone());
  EXPECT_EQ(request->result(), WebRequestResult::ConnectionError);
}

}  // namespace
}  // namespace engine
