#include "tests/peers/sdk_server.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <zlib.h>

#include <algorithm>

namespace peers {

namespace {

// Longer than any test runs: a held answer waits for Release.
constexpr std::chrono::minutes kLongHold{10};

std::string HeaderOr(const HttpRequestRecord& request, std::string_view name) {
  return request.Header(name).value_or("<none>");
}

}  // namespace

std::string SdkSignature(const std::string& message, const std::string& secret) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
       reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length);
  std::string encoded(4 * ((length + 2) / 3), '\0');
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), digest,
                  static_cast<int>(length));
  return encoded;
}

std::optional<std::string> Gunzip(const std::string& bytes) {
  z_stream stream{};
  // 16 + window bits: a gzip header is required, a bare deflate stream is refused.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  std::string out;
  char chunk[16384];
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof chunk;
    status = inflate(&stream, Z_NO_FLUSH);
    out.append(chunk, sizeof chunk - stream.avail_out);
  }
  inflateEnd(&stream);
  if (status != Z_STREAM_END) return std::nullopt;
  return out;
}

SdkServer::SdkServer(const WsTestAuthority& authority, std::string appId, std::string secret,
                     std::vector<std::string> subjectAltNames)
    : appId_(std::move(appId)),
      secret_(std::move(secret)),
      http_(authority.Issue(subjectAltNames)) {
  http_.Route(kStatPath, [this](const HttpRequestRecord& r) { return Answer("sdk", r); });
  http_.Route(kAdvertPath, [this](const HttpRequestRecord& r) { return Answer("ad_log", r); });
}

void SdkServer::SetPlan(const std::string& path, Plan plan) {
  std::lock_guard lock(mutex_);
  plans_.emplace_back(path, std::move(plan));
}

std::vector<SdkUpload> SdkServer::Uploads(const std::string& path) const {
  std::lock_guard lock(mutex_);
  std::vector<SdkUpload> found;
  std::ranges::copy_if(uploads_, std::back_inserter(found),
                       [&](const SdkUpload& upload) { return upload.path == path; });
  return found;
}

std::size_t SdkServer::Rejected() const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(
      std::ranges::count_if(uploads_, [](const SdkUpload& upload) { return !upload.accepted; }));
}

SdkUpload SdkServer::Check(const std::string& listKey, const HttpRequestRecord& request) const {
  SdkUpload upload{request.Path(), nullptr, false, {}};
  if (request.method != "POST") {
    upload.verdict = "method " + request.method;
    return upload;
  }
  if (HeaderOr(request, "Content-Type") != "application/json" ||
      HeaderOr(request, "Content-Encoding") != "gzip") {
    upload.verdict = "headers " + HeaderOr(request, "Content-Type") + " / " +
                     HeaderOr(request, "Content-Encoding");
    return upload;
  }
  std::optional<std::string> text = Gunzip(request.body);
  if (!text) {
    upload.verdict = "not gzip";
    return upload;
  }
  nlohmann::ordered_json body = nlohmann::ordered_json::parse(*text, nullptr, false);
  if (!body.is_object()) {
    upload.verdict = "not a JSON object";
    return upload;
  }
  std::vector<std::string> keys;
  for (const auto& item : body.items()) keys.push_back(item.key());
  if (keys != std::vector<std::string>{listKey, "time", "sign", "appID"}) {
    upload.verdict = "keys " + body.dump();
    return upload;
  }
  upload.list = body[listKey];
  if (!upload.list.is_array() || !body["time"].is_string() || !body["sign"].is_string() ||
      body["appID"] != appId_) {
    upload.verdict = "values " + body.dump();
    return upload;
  }
  const std::string time = body["time"];
  if (body["sign"] != SdkSignature("appID=" + appId_ + "&time=" + time, secret_)) {
    upload.verdict = "bad signature";
    return upload;
  }
  upload.accepted = true;
  upload.verdict = "ok";
  return upload;
}

HttpReply SdkServer::Answer(const std::string& listKey, const HttpRequestRecord& request) {
  SdkUpload upload = Check(listKey, request);
  const bool accepted = upload.accepted;
  SdkReply reply;
  {
    std::lock_guard lock(mutex_);
    const auto index = static_cast<std::size_t>(std::ranges::count_if(
        uploads_, [&](const SdkUpload& earlier) { return earlier.path == upload.path; }));
    for (const auto& [path, plan] : plans_) {
      if (path == upload.path) reply = plan(index);
    }
    uploads_.push_back(std::move(upload));
  }
  if (!accepted) return {400, {{"Content-Type", "text/plain"}}, "rejected", {}};
  // The announced body never comes: the client sees the connection fail.
  if (reply.refuse) return {200, {}, "refused", {}, std::nullopt, 0};
  nlohmann::json answer{{"code", reply.code}, {"data", "stored"}};
  return {reply.status,
          {{"Content-Type", "application/json"}},
          answer.dump(),
          reply.held ? kLongHold : std::chrono::milliseconds(0)};
}

}  // namespace peers
