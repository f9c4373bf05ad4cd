#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/peers/http_server.h"
#include "tests/peers/ws_test_authority.h"

namespace peers {

// How the SDK peer answers one upload.
struct SdkReply {
  // The service's "code"; any JSON value, so that texts and odd kinds can be answered too.
  nlohmann::json code = 200;
  unsigned status = 200;
  // Held until Release.
  bool held = false;
  // The connection closes without an answer.
  bool refuse = false;
  // The platform and role routes: the answer's "msg", and its "data" instead of the usual one.
  std::string msg = "ok";
  std::optional<nlohmann::ordered_json> data = std::nullopt;
  // Sent as the whole body instead of the service's shape.
  std::optional<std::string> body = std::nullopt;
};

using SdkFields = std::vector<std::pair<std::string, std::string>>;

// One upload as the peer received it.
struct SdkUpload {
  std::string path;
  // The uploaded list ("sdk" or "ad_log"); null when the body could not be read.
  nlohmann::ordered_json list;
  // Method, headers, gzip, key order and signature all as the service requires.
  bool accepted = false;
  std::string verdict;
  // The decoded form fields or query pairs, in the order sent, and the query as sent.
  SdkFields fields;
  std::string query;
};

// The publisher's statistics, advert, platform and game-server services on loopback TLS, for
// tests: "/batchlog/v4" and "/report" take gzip JSON posts signed with the app's secret;
// "/verify", "/createOrder", "/order" and "/custom" take URL-encoded form posts, the signed ones
// signed with the client secret; "/server/roles" takes a GET whose query is sorted, escaped and
// signed with the role app key. Signatures are checked with OpenSSL here. Any thread.
class SdkServer {
 public:
  static constexpr const char* kStatPath = "/batchlog/v4";
  static constexpr const char* kAdvertPath = "/report";
  static constexpr const char* kVerifyPath = "/verify";
  static constexpr const char* kCreateOrderPath = "/createOrder";
  static constexpr const char* kOrderPath = "/order";
  static constexpr const char* kCustomPath = "/custom";
  static constexpr const char* kRolesPath = "/server/roles";

  // Answers for the upload of that index (from 0) on a path.
  using Plan = std::function<SdkReply(std::size_t index)>;

  SdkServer(const WsTestAuthority& authority, std::string appId, std::string secret,
            std::vector<std::string> subjectAltNames = {"IP:127.0.0.1"});

  // "https://127.0.0.1:<port>".
  std::string Url() const { return http_.Url(""); }
  void SetPlan(const std::string& path, Plan plan);
  void Release() { http_.Release(); }
  void SetClientSecret(std::string secret);
  void SetRoleKey(std::string appId, std::string appKey);

  std::vector<SdkUpload> Uploads(const std::string& path) const;
  // Uploads that failed any check, signature included.
  std::size_t Rejected() const;
  std::size_t RequestCount() const { return http_.RequestCount(); }

 private:
  HttpReply Answer(const std::string& listKey, const HttpRequestRecord& request);
  SdkUpload Check(const std::string& listKey, const HttpRequestRecord& request) const;
  HttpReply AnswerForm(const HttpRequestRecord& request);
  SdkUpload CheckForm(const HttpRequestRecord& request) const;
  SdkUpload CheckRoles(const HttpRequestRecord& request) const;
  // Records the upload and picks its reply from the plans.
  SdkReply Record(SdkUpload upload);

  std::string appId_;
  std::string secret_;
  std::string clientSecret_;
  std::string roleAppId_;
  std::string roleAppKey_;
  mutable std::mutex mutex_;
  std::vector<SdkUpload> uploads_;
  std::vector<std::pair<std::string, Plan>> plans_;
  HttpServer http_;
};

// The Base64 HMAC-SHA256 of the message keyed with the secret, by OpenSSL.
std::string SdkSignature(const std::string& message, const std::string& secret);
// "k=v&..." URL-decoded ("+" is a space); none when an escape is broken.
std::optional<SdkFields> DecodeForm(const std::string& text);
// As the SDK escapes query values: letters, digits and "-_.~" as they are, other bytes "%XX".
std::string EscapeQueryValue(const std::string& text);
// The gzip stream's content; none when it is not gzip.
std::optional<std::string> Gunzip(const std::string& bytes);

}  // namespace peers
