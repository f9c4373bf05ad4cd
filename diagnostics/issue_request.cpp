/*
 * Runs the tracker requests as chained routines. Test copies the title, description and
 * attachments into a shared Issue that the routines pass along; the item id from the create answer
 * goes into it and forms the upload path. Requests read the address, keys and token from the
 * component as they are built, so Configure also affects a run under way. A failed token request
 * does not stop the run, while a failed create leaves nothing to attach files to.
 */
#include "diagnostics/issue_request.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <utility>

#include "diagnostics/issue_upload_body.h"
#include "diagnostics/remote_log_text.h"
#include "platform/engine/engine.h"
#include "platform/engine/format.h"
#include "platform/engine/log.h"
#include "platform/engine/screen_capture.h"
#include "platform/engine/web_request.h"

namespace Mox::Dravel {
namespace {

using engine::WebRequest;
using engine::WebRequestResult;

constexpr const char* kJson = "application/json";

// Only https, or the loopback for a local tracker: the credentials must not travel in the clear.
bool SafeBase(const std::string& base) {
  // The scheme alone is 8 characters, so a longer string is needed; the match is case-sensitive.
  if (base.starts_with("https://") && base.size() > 8) return true;
  const std::string loopback = "http://127.0.0.1";
  if (!base.starts_with(loopback)) return false;
  return base.size() == loopback.size() || base[loopback.size()] == ':' ||
         base[loopback.size()] == '/';
}

// curl's texts name the host and port; a status line does not.
std::string NetworkError(const WebRequest& request) {
  if (request.result() == WebRequestResult::ProtocolError) return request.error();
  if (request.result() == WebRequestResult::DataProcessingError) {
    return "the answer could not be read";
  }
  return "the issue tracker could not be reached";
}

std::string Compact(const nlohmann::ordered_json& value) {
  // Invalid UTF-8 becomes U+FFFD instead of making dump throw, so a stray byte in a title does not
  // stop the issue. The ordered type keeps members in the order they were added.
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::unique_ptr<WebRequest> JsonPost(const std::string& url, const std::string& body) {
  return WebRequest::Post(url, body, "");
}

}  // namespace

void IssueRequest::Awake() {
  if (!Instance) Instance = this;
  Configure(DiagnosticsConfig::Load().issueTracker);
}

void IssueRequest::Configure(const IssueTrackerConfig& config) {
  config_ = config;
  project_key = config.projectKey;
  user_key = config.userKey;
  plugin_token = config.pluginToken;
  // A new configuration earns its own warning.
  warnedUnusable_ = false;
}

bool IssueRequest::Usable() {
  // The plugin token is not required, since the run that Test starts asks for one first.
  const bool configured = !config_.baseUrl.empty() && !project_key.empty() && !user_key.empty() &&
                          !config_.pluginId.empty() && !config_.pluginSecret.empty();
  if (configured && SafeBase(config_.baseUrl)) return true;
  if (!warnedUnusable_) engine::Debug::LogWarning(kNotConfigured);
  warnedUnusable_ = true;
  return false;
}

void IssueRequest::Test() {
  if (!Usable()) return;
  auto issue = std::make_shared<Issue>(Issue{title, desc, uploadFiles, {}});
  StartCoroutine(TestIssue(std::move(issue)));
}

std::string IssueRequest::Url(const std::string& path) const {
  // A base with a trailing slash would otherwise give a double one, as each path begins with its
  // own.
  std::string base = config_.baseUrl;
  while (base.ends_with('/')) base.pop_back();
  return base + path;
}

void IssueRequest::AddTrackerHeaders(WebRequest& request) const {
  request.SetRequestHeader("X-PLUGIN-TOKEN", plugin_token);
  request.SetRequestHeader("X-USER-KEY", user_key);
}

engine::Routine IssueRequest::TestIssue(std::shared_ptr<Issue> issue) {
  // A step that fails ends itself only: the next one still runs.
  try {
    // On failure plugin_token keeps its value, so the create step goes out with the configured
    // token or one from an earlier run.
    co_await GetPluginToken();
  } catch (const std::exception& error) {
    engine::Debug::LogException(error);
  }
  try {
    co_await CreateIssue(issue);
  } catch (const std::exception& error) {
    engine::Debug::LogException(error);
  }
}

engine::Routine IssueRequest::GetPluginToken() {
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  body["plugin_id"] = config_.pluginId;
  body["plugin_secret"] = config_.pluginSecret;
  body["type"] = 0;
  std::unique_ptr<WebRequest> request =
      JsonPost(Url("/open_api/authen/plugin_token"), Compact(body));
  request->SetRequestHeader("Content-Type", kJson);
  request->SendWebRequest();
  co_await request;
  if (request->result() != WebRequestResult::Success) {
    engine::Debug::Log("Network error: " + NetworkError(*request));
    co_return;
  }
  // Text that is not JSON, a missing key or a wrong type throws here or below, and TestIssue logs
  // it. The token is assigned last, so none of these disturbs the old one.
  const nlohmann::json answer = nlohmann::json::parse(request->text());
  if (answer.at("error").at("code").get<int>() != 0) {
    engine::Debug::Log("get plugin token failed");
    co_return;
  }
  plugin_token = answer.at("data").at("token").get<std::string>();
}

engine::Routine IssueRequest::CreateIssue(std::shared_ptr<Issue> issue) {
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  body["work_item_type_key"] = "issue";
  body["name"] = issue->title;
  body["field_value_pairs"] = nlohmann::ordered_json::array(
      {nlohmann::ordered_json{{"field_key", "description"}, {"field_value", issue->desc}}});
  std::unique_ptr<WebRequest> request =
      JsonPost(Url("/open_api/" + project_key + "/work_item/create"), Compact(body));
  AddTrackerHeaders(*request);
  request->SetRequestHeader("Content-Type", kJson);
  request->SendWebRequest();
  co_await request;
  if (request->result() != WebRequestResult::Success) {
    engine::Debug::Log("Network error: " + NetworkError(*request));
    co_return;
  }
  const nlohmann::json answer = nlohmann::json::parse(request->text());
  // The tracker can refuse with a successful HTTP status and a code other than 0.
  const int code = answer.at("err_code").get<int>();
  if (code != 0) {
    engine::Debug::Log(
        engine::Format("IssueRequest: the work item was refused, err_code {0}", code));
    co_return;
  }
  const auto data = answer.find("data");
  if (data == answer.end() || data->is_null() ||
      (data->is_string() && data->get<std::string>().empty())) {
    engine::Debug::Log("IssueRequest: the create answer holds no work item id");
    co_return;
  }
  // The id may be a string or a number: get drops the JSON quotes that dump would keep, and dump
  // turns the number 1234 into the text "1234".
  issue->itemId = data->is_string() ? data->get<std::string>() : data->dump();
  lastItemId = issue->itemId;
  engine::Debug::Log(lastItemId);
  // This routine stays suspended through the uploads, so the finished request is freed now instead
  // of after them.
  request.reset();
  for (std::size_t index = 0; index < issue->files.size(); ++index) {
    // Waiting here keeps the uploads in sequence. One that fails over HTTP only logs, and the next
    // still goes.
    co_await UploadAttachments(issue, index);
  }
}

engine::Routine IssueRequest::UploadAttachments(std::shared_ptr<Issue> issue, std::size_t index) {
  // The reference stays valid across the wait below because this routine holds its own share of
  // the issue.
  const FileData& file = issue->files.at(index);
  // Drawn against these bytes; the same value must appear in the body and in the Content-Type
  // header.
  const std::string boundary = IssueUploadBody::DrawBoundary(file.bytes);
  std::unique_ptr<WebRequest> request =
      WebRequest::Post(Url("/open_api/" + project_key + "/work_item/issue/" +
                           RemoteLogText::PercentEncode(issue->itemId) + "/file/upload"),
                       IssueUploadBody::Build(boundary, file.fileName, file.bytes), "");
  request->SetRequestHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
  AddTrackerHeaders(*request);
  request->SendWebRequest();
  co_await request;
  if (request->result() == WebRequestResult::Success) {
    engine::Debug::Log("Upload success");
    co_return;
  }
  engine::Debug::Log("Network error: " + NetworkError(*request));
  engine::Debug::Log(request->text());
}

engine::Routine IssueRequest::GetWorkTypes() {
  if (!Usable()) co_return;
  std::unique_ptr<WebRequest> request =
      WebRequest::Get(Url("/open_api/" + project_key + "/work_item/all-types"));
  AddTrackerHeaders(*request);
  request->SetRequestHeader("Content-Type", kJson);
  request->SendWebRequest();
  co_await request;
  if (request->result() == WebRequestResult::Success) {
    engine::Debug::Log(request->text());
  } else {
    engine::Debug::LogError(NetworkError(*request));
  }
}

engine::Routine IssueRequest::CaptureScreenAndConvertToPNG() {
  co_await engine::EndOfFrame{};
  engine::Texture2D* screen = engine::ScreenCapture::CaptureScreenshotAsTexture();
  std::vector<std::uint8_t> png = screen->EncodeToPNG();
  // The PNG is a separate copy, so the texture can go as soon as it is encoded.
  engine::DestroyImmediate(screen);
  uploadFiles = {FileData{"screenshot.png", std::move(png)}};
}

}  // namespace Mox::Dravel
