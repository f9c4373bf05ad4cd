/*
 * Sets up canned JSON replies on an HTTP server and lets a test change them while requests arrive.
 * The handlers read the current answers under the mutex that SetAnswers takes, so a change applies
 * from the next request on. Uploads later picks the attachment requests out of the server's record
 * by the ending of their path.
 */
#include "tests/peers/issue_tracker_peer.h"

#include <utility>

namespace peers {

IssueTrackerPeer::IssueTrackerPeer(std::string projectKey) : projectKey_(std::move(projectKey)) {
  server_.Route("/open_api/authen/plugin_token", [this](const HttpRequestRecord&) {
    std::lock_guard lock(mutex_);
    return Answer(answers_.tokenStatus, answers_.token);
  });
  server_.Route("/open_api/" + projectKey_ + "/work_item/create", [this](const HttpRequestRecord&) {
    std::lock_guard lock(mutex_);
    return Answer(answers_.createStatus, answers_.create);
  });
  server_.Route("/open_api/" + projectKey_ + "/work_item/all-types", [](const HttpRequestRecord&) {
    return HttpReply{200,
                     {{"Content-Type", "application/json"}},
                     R"({"err_code":0,"data":[{"type_key":"issue"}]})"};
  });
  server_.RoutePrefix("/open_api/" + projectKey_ + "/work_item/issue/",
                      [this](const HttpRequestRecord&) {
                        std::lock_guard lock(mutex_);
                        HttpReply reply = Answer(answers_.uploadStatus, answers_.upload);
                        // The count is not reset, so a hold set by SetAnswers after the first
                        // request under this prefix has no effect.
                        if (uploadsSeen_++ == 0) reply.hold = answers_.firstUploadHold;
                        return reply;
                      });
}

void IssueTrackerPeer::SetAnswers(Answers answers) {
  std::lock_guard lock(mutex_);
  answers_ = std::move(answers);
}

std::vector<HttpRequestRecord> IssueTrackerPeer::Uploads() const {
  std::vector<HttpRequestRecord> uploads;
  for (HttpRequestRecord& request : server_.Requests()) {
    if (request.Path().ends_with("/file/upload")) uploads.push_back(std::move(request));
  }
  return uploads;
}

// Takes no lock: body refers into answers_, so the handler must hold the mutex until the reply is
// built.
HttpReply IssueTrackerPeer::Answer(unsigned status, const std::string& body) const {
  return {status, {{"Content-Type", "application/json"}}, body};
}

}  // namespace peers
