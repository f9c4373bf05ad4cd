/*
 * Checks each request against the format and signature its path calls for, records it with a
 * verdict, and answers from the plans a test has set. The JSON routes go through Answer and Check;
 * the form and query routes go through AnswerForm, then CheckForm or CheckRoles, then Record.
 * Rejected requests are recorded too and get status 400, whatever the plan says. Handlers and test
 * calls share the uploads, the plans and the changeable secrets under one mutex. The free
 * functions do the decoding, escaping, signing and unzipping.
 */
#include "tests/peers/sdk_server.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>

namespace peers {

namespace {

// Longer than any test runs: a held answer waits for Release.
constexpr std::chrono::minutes kLongHold{10};

std::string HeaderOr(const HttpRequestRecord& request, std::string_view name) {
  return request.Header(name).value_or("<none>");
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// None for a "%" without two hex digits after it; "a%2Bb+c" gives "a+b c".
std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%') {
      // In "%4" the sign is at 0 and the size is 2, so 0 + 2 >= 2 refuses it; "%41" has size 3 and
      // passes.
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Keeps order and duplicates, so comparing the result with a fixed list also catches repeated or
// reordered fields.
std::vector<std::string> Keys(const SdkFields& fields) {
  std::vector<std::string> keys;
  for (const auto& field : fields) keys.push_back(field.first);
  return keys;
}

// The first value under the key. A missing key gives an empty text, just as an empty value does,
// so the checks compare the key list before they read values.
std::string Field(const SdkFields& fields, const std::string& key) {
  for (const auto& [name, value] : fields) {
    if (name == key) return value;
  }
  return {};
}

// The exact keys of a payment form in the order they must be sent. CheckForm compares the whole
// list, so a new field has to be added here at its place.
const std::vector<std::string>& PaymentKeys() {
  static const std::vector<std::string> keys{
      "cvdk_conf_id", "version",  "v",        "channel_id",   "device_id",
      "region",       "currency", "amount",   "product_name", "product_id",
      "custom_data",  "uuid",     "sdk_uuid", "server_id",    "server_open_time",
      "role_id",      "time",     "sign",     "sdk"};
  return keys;
}

std::string Base64(const std::string& bytes) {
  // Four characters for every three bytes begun: 4 bytes give 4 * (6 / 3) = 8. EVP_EncodeBlock
  // also writes a closing zero, which lands on the string's own terminator.
  std::string encoded(4 * ((bytes.size() + 2) / 3), '\0');
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                  reinterpret_cast<const unsigned char*>(bytes.data()),
                  static_cast<int>(bytes.size()));
  return encoded;
}

// The service's "data" for a path: a login ticket for the verified user, an order, a custom
// answer of texts, a role list.
nlohmann::ordered_json ServiceData(const std::string& path, const SdkFields& fields) {
  if (path == SdkServer::kVerifyPath) {
    nlohmann::ordered_json ticket{{"uuid", "uuid-" + Field(fields, "user_id")},
                                  {"sdk_uuid", "sdk-" + Field(fields, "user_id")},
                                  {"user_id", Field(fields, "user_id")}};
    return {{"cvdk_ticket", Base64(ticket.dump())}};
  }
  if (path == SdkServer::kCreateOrderPath) return {{"order_id", "o-1"}, {"real_pid", "p-1"}};
  if (path == SdkServer::kOrderPath) return {{"status", "paid"}};
  if (path == SdkServer::kCustomPath) return {{"answer", "yes"}};
  // The roles path is the one route left here. The role repeats the ids from the query, so a test
  // can match the answer to its request.
  nlohmann::ordered_json role{{"app_id", Field(fields, "app_id")},
                              {"uuid", Field(fields, "uuid")},
                              {"server_id", "s1"},
                              {"name", "hero"},
                              {"op_group", Field(fields, "op_group")},
                              {"level", 12}};
  return {{"roles", nlohmann::ordered_json::array({role})}};
}

}  // namespace

// SHA-256 gives 32 bytes, so the text is 4 * (34 / 3) = 44 characters, the last one padding.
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

// Splits first and unescapes after, so an escaped "&" or "=" stays part of its key or value. An
// empty text is an empty list, while a piece without "=" makes the whole text invalid.
std::optional<SdkFields> DecodeForm(const std::string& text) {
  SdkFields fields;
  if (text.empty()) return fields;
  std::size_t start = 0;
  // Equality still enters the loop: in "a=1&" the start moves to 4, the size, and the empty piece
  // after the "&" is refused. For "a=1" it moves to 4, past the size of 3, and the loop ends.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('&', start), text.size());
    const std::string_view pair(text.data() + start, end - start);
    // The first "=" divides, so Base64 padding stays in the value: "sign=ab==" gives "ab==".
    const std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    auto key = Unescape(pair.substr(0, equals));
    auto value = Unescape(pair.substr(equals + 1));
    if (!key || !value) return std::nullopt;
    fields.emplace_back(std::move(*key), std::move(*value));
    start = end + 1;
  }
  return fields;
}

std::string EscapeQueryValue(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (const char c : text) {
    // isalnum is undefined for most negative values and the shift below needs 0 to 255, so a byte
    // above 0x7F must be converted first.
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 || c == '-' || c == '_' || c == '.' || c == '~') {
      escaped += c;
    } else {
      escaped += '%';
      // High half first: "+" is 0x2B, so it becomes "%2B".
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 0x0f];
    }
  }
  return escaped;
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
  // Each pass empties one chunk: 20000 bytes of content take a pass of 16384 and one of 3616.
  // Input that is cut short ends the loop with Z_BUF_ERROR, since inflate can make no more
  // progress, and so gives none.
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(chunk);
    stream.avail_out = sizeof chunk;
    status = inflate(&stream, Z_NO_FLUSH);
    out.append(chunk, sizeof chunk - stream.avail_out);
  }
  // Comes before the status is judged, so that the memory inflateInit2 took is released on failure
  // as well.
  inflateEnd(&stream);
  if (status != Z_STREAM_END) return std::nullopt;
  return out;
}

SdkServer::SdkServer(const WsTestAuthority& authority, std::string appId, std::string secret,
                     std::vector<std::string> subjectAltNames)
    : appId_(std::move(appId)),
      secret_(std::move(secret)),
      http_(authority.Issue(subjectAltNames)) {
  // The handlers hold this. http_ is the last member, so it is destroyed before the mutex, plans
  // and uploads they use.
  http_.Route(kStatPath, [this](const HttpRequestRecord& r) { return Answer("sdk", r); });
  http_.Route(kAdvertPath, [this](const HttpRequestRecord& r) { return Answer("ad_log", r); });
  for (const char* path : {kVerifyPath, kCreateOrderPath, kOrderPath, kCustomPath, kRolesPath}) {
    http_.Route(path, [this](const HttpRequestRecord& r) { return AnswerForm(r); });
  }
}

void SdkServer::SetClientSecret(std::string secret) {
  std::lock_guard lock(mutex_);
  clientSecret_ = std::move(secret);
}

void SdkServer::SetRoleKey(std::string appId, std::string appKey) {
  std::lock_guard lock(mutex_);
  roleAppId_ = std::move(appId);
  roleAppKey_ = std::move(appKey);
}

// Stops at the first failed check with a verdict that names it; accepted turns true only at the
// end. The order path has no branch of its own, so a form that decodes is enough there.
SdkUpload SdkServer::CheckForm(const HttpRequestRecord& request) const {
  SdkUpload upload{request.Path(), nullptr, false, {}, {}, {}};
  if (request.method != "POST") {
    upload.verdict = "method " + request.method;
    return upload;
  }
  if (HeaderOr(request, "Content-Type") != "application/x-www-form-urlencoded") {
    upload.verdict = "content type " + HeaderOr(request, "Content-Type");
    return upload;
  }
  std::optional<SdkFields> fields = DecodeForm(request.body);
  if (!fields) {
    upload.verdict = "not a form";
    return upload;
  }
  upload.fields = std::move(*fields);
  const std::vector<std::string> keys = Keys(upload.fields);
  // Held for clientSecret_, which SetClientSecret may change while requests are being served.
  std::lock_guard lock(mutex_);
  if (upload.path == kVerifyPath) {
    if (keys != std::vector<std::string>{"user_id", "token", "data", "sdk"}) {
      upload.verdict = "verify fields";
      return upload;
    }
    // With exceptions off, broken JSON gives a discarded value, which is not an object and so
    // fails the next test.
    const auto sdk = nlohmann::ordered_json::parse(Field(upload.fields, "sdk"), nullptr, false);
    if (!sdk.is_object() || !sdk.contains("device_id") || !sdk.contains("device_cookie")) {
      upload.verdict = "verify sdk";
      return upload;
    }
  } else if (upload.path == kCreateOrderPath) {
    if (keys != PaymentKeys()) {
      upload.verdict = "payment fields";
      return upload;
    }
    // The signed text is built from the decoded values of sdk_uuid and time, in this order, not
    // from their escaped form.
    const std::string expected = SdkSignature(
        "sdk_uuid=" + Field(upload.fields, "sdk_uuid") + "&time=" + Field(upload.fields, "time"),
        clientSecret_);
    if (Field(upload.fields, "sign") != expected) {
      upload.verdict = "bad signature";
      return upload;
    }
  } else if (upload.path == kCustomPath) {
    // The caller's own fields come first under whatever names; the last three are fixed. The size
    // test must come first, since end() - 3 needs at least three keys.
    if (keys.size() < 3 ||
        !std::equal(keys.end() - 3, keys.end(),
                    std::vector<std::string>{"cvdk_conf_id", "time", "sign"}.begin())) {
      upload.verdict = "custom fields";
      return upload;
    }
    const std::string expected =
        SdkSignature("cvdk_conf_id=" + Field(upload.fields, "cvdk_conf_id") +
                         "&time=" + Field(upload.fields, "time"),
                     clientSecret_);
    if (Field(upload.fields, "sign") != expected) {
      upload.verdict = "bad signature";
      return upload;
    }
  }
  upload.accepted = true;
  upload.verdict = "ok";
  return upload;
}

SdkUpload SdkServer::CheckRoles(const HttpRequestRecord& request) const {
  SdkUpload upload{request.Path(), nullptr, false, {}, {}, {}};
  const std::size_t mark = request.target.find('?');
  upload.query = mark == std::string::npos ? std::string() : request.target.substr(mark + 1);
  if (request.method != "GET") {
    upload.verdict = "method " + request.method;
    return upload;
  }
  std::optional<SdkFields> fields = DecodeForm(upload.query);
  if (!fields) {
    upload.verdict = "not a query";
    return upload;
  }
  upload.fields = std::move(*fields);
  // The list is in alphabetical order, so this comparison enforces the sorting as well as the set
  // of keys.
  if (Keys(upload.fields) !=
      std::vector<std::string>{"app_id", "op_group", "sign", "timestamp", "uuid"}) {
    upload.verdict = "query keys";
    return upload;
  }
  // Rebuilding the query from the decoded pairs and comparing it with the raw text enforces one
  // spelling: a space sent as "+" decodes well but is rebuilt as "%20", and "%2b" as "%2B", so
  // both are refused.
  std::string escaped;
  for (const auto& [key, value] : upload.fields) {
    escaped += (escaped.empty() ? "" : "&") + key + "=" + EscapeQueryValue(value);
  }
  if (escaped != upload.query) {
    upload.verdict = "query escaping";
    return upload;
  }
  std::lock_guard lock(mutex_);
  if (Field(upload.fields, "app_id") != roleAppId_ ||
      Field(upload.fields, "sign") !=
          SdkSignature("app_id=" + roleAppId_ + "&timestamp=" + Field(upload.fields, "timestamp"),
                       roleAppKey_)) {
    upload.verdict = "bad signature";
    return upload;
  }
  upload.accepted = true;
  upload.verdict = "ok";
  return upload;
}

// Counting and storing happen under one lock, so simultaneous uploads on a path get different
// indexes. Rejected uploads count too: after one rejected and one accepted, the next has index 2.
SdkReply SdkServer::Record(SdkUpload upload) {
  SdkReply reply;
  std::lock_guard lock(mutex_);
  const auto index = static_cast<std::size_t>(std::ranges::count_if(
      uploads_, [&](const SdkUpload& earlier) { return earlier.path == upload.path; }));
  for (const auto& [path, plan] : plans_) {
    // There is no break, so the plan set last for a path wins. Plans run with the mutex held, so a
    // plan must not call a method of this server that locks it.
    if (path == upload.path) reply = plan(index);
  }
  uploads_.push_back(std::move(upload));
  return reply;
}

HttpReply SdkServer::AnswerForm(const HttpRequestRecord& request) {
  SdkUpload upload = request.Path() == kRolesPath ? CheckRoles(request) : CheckForm(request);
  // Copied out before the upload is moved into the record.
  const bool accepted = upload.accepted;
  const std::string path = upload.path;
  const SdkFields fields = upload.fields;
  const SdkReply reply = Record(std::move(upload));
  if (!accepted) return {400, {{"Content-Type", "text/plain"}}, "rejected", {}};
  if (reply.refuse) return {200, {}, "refused", {}, std::nullopt, 0};
  std::string body = reply.body.value_or("");
  // A given body is sent as it is, so the reply's code, msg and data then have no effect.
  if (!reply.body) {
    nlohmann::ordered_json answer{{"code", reply.code},
                                  {"msg", reply.msg},
                                  {"data", reply.data.value_or(ServiceData(path, fields))}};
    body = answer.dump();
  }
  return {reply.status,
          {{"Content-Type", "application/json"}},
          body,
          reply.held ? kLongHold : std::chrono::milliseconds(0)};
}

// Indexes count from the first upload on the path, not from this call: a plan set after two
// uploads starts at 2.
void SdkServer::SetPlan(const std::string& path, Plan plan) {
  std::lock_guard lock(mutex_);
  plans_.emplace_back(path, std::move(plan));
}

// Includes rejected uploads, in the order they were recorded; their verdict tells why they failed.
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

// Reads appId_ and secret_, which do not change after construction, so it takes no lock, unlike
// the form and role checks.
SdkUpload SdkServer::Check(const std::string& listKey, const HttpRequestRecord& request) const {
  SdkUpload upload{request.Path(), nullptr, false, {}, {}, {}};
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
  // ordered_json keeps the keys as sent, so this enforces their order; plain json would sort them.
  if (keys != std::vector<std::string>{listKey, "time", "sign", "appID"}) {
    upload.verdict = "keys " + body.dump();
    return upload;
  }
  // Stored before the remaining checks, so an upload refused for its values or signature still
  // shows its list.
  upload.list = body[listKey];
  // The type tests must precede the conversion of time to a string below, which would throw on
  // another kind.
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
    // Follows the same counting and plan rules as Record. The scope ends the lock before the reply
    // is built.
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
