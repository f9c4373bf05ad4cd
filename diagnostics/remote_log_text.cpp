/*
 * Builds the text the log client sends: encodings for the connect query, and the JSON messages for
 * log lines and answers. A log entry is first formatted as a line, then wrapped with its console
 * type and dumped as compact JSON.
 */
#include "diagnostics/remote_log_text.h"

#include <curl/curl.h>
#include <openssl/evp.h>

#include <memory>
#include <vector>

#include "platform/engine/local_clock.h"

namespace Mox::Dravel {

std::string RemoteLogText::Base64(const std::string& bytes) {
  // Every started group of 3 bytes takes 4 characters, plus the closing NUL: 8 bytes need 12 + 1.
  std::vector<unsigned char> out(4 * ((bytes.size() + 2) / 3) + 1);
  const int written = EVP_EncodeBlock(
      out.data(), reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
  // The returned length leaves out the NUL.
  return std::string(reinterpret_cast<const char*>(out.data()), std::size_t(written));
}

std::string RemoteLogText::PercentEncode(const std::string& value) {
  // curl allocates the result, so curl_free must release it.
  const std::unique_ptr<char, decltype(&curl_free)> escaped(
      curl_easy_escape(nullptr, value.data(), int(value.size())), &curl_free);
  return escaped ? std::string(escaped.get()) : std::string();
}

std::string RemoteLogText::Compact(const nlohmann::ordered_json& value) {
  // Output is pure ASCII, and invalid UTF-8 is replaced instead of throwing.
  return value.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
}

const char* RemoteLogText::ConsoleType(engine::LogType type) {
  switch (type) {
    case engine::LogType::Error:
    case engine::LogType::Exception:
      return "console.error";
    case engine::LogType::Assert:
    case engine::LogType::Warning:
      return "console.warn";
    case engine::LogType::Log:
      break;
  }
  return "console.log";
}

std::string RemoteLogText::Line(engine::LogType type, const std::string& message) {
  std::string line = engine::LocalClock::Format(engine::LocalClock::Now(), "yyyy-MM-dd HH:mm:ss");
  line += " [";
  line += engine::LogTypeName(type);
  line += "] ";
  line += message;
  line += '\n';
  return line;
}

std::string RemoteLogText::LogMessage(const std::string& msg, const std::string& type,
                                      const std::string& data, const std::string& param) {
  // The ordered object keeps insertion order, which fixes the key order on the wire.
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  object["msg"] = msg;
  object["type"] = type;
  object["data"] = data;
  object["param"] = param;
  return Compact(object);
}

}  // namespace Mox::Dravel
