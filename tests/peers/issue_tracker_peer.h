#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "tests/peers/http_server.h"

namespace peers {

// A loopback issue tracker's open API for tests: the plugin token, work item creation,
// attachment uploads and the work item types, each answered as the test sets, every request
// recorded with its headers and bytes by the HTTP server beneath. Any thread.
class IssueTrackerPeer {
 public:
  struct Answers {
    unsigned tokenStatus = 200;
    std::string token = R"({"error":{"code":0},"data":{"token":"p-fresh"}})";
    unsigned createStatus = 200;
    std::string create = R"({"err_code":0,"data":1234})";
    unsigned uploadStatus = 200;
    std::string upload = R"({"err_code":0})";
    // The first upload's answer waits until Release, or this long.
    std::chrono::milliseconds firstUploadHold{0};
  };

  explicit IssueTrackerPeer(std::string projectKey);

  void SetAnswers(Answers answers);
  // "http://127.0.0.1:<port>".
  std::string baseUrl() const { return server_.Url(""); }
  void Release() { server_.Release(); }
  std::vector<HttpRequestRecord> Requests() const { return server_.Requests(); }
  std::vector<HttpRequestRecord> Uploads() const;

 private:
  HttpReply Answer(unsigned status, const std::string& body) const;

  std::string projectKey_;
  mutable std::mutex mutex_;
  Answers answers_;
  int uploadsSeen_ = 0;
  HttpServer server_;
};

}  // namespace peers
