/*
 * Builds the multipart body of one attachment upload: a fixed field_key part, then the file. The
 * caller draws a boundary for the file first and passes the same one to Build, which writes it
 * before, between and after the parts.
 */
#include "diagnostics/issue_upload_body.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/random.h"

namespace Mox::Dravel {

std::string IssueUploadBody::DrawBoundary(std::span<const std::uint8_t> file) {
  while (true) {
    const float drawn = engine::Random::Range(1e9f, 1e10f);
    const std::string boundary = std::to_string(static_cast<long long>(std::llround(drawn)));
    // A boundary found in the file could end its part early, so another is drawn; an empty file
    // takes the first.
    if (std::ranges::search(file, boundary).empty()) return boundary;
  }
}

std::string IssueUploadBody::QuotedFileName(const std::string& fileName) {
  std::string quoted;
  quoted.reserve(fileName.size());
  for (const char c : fileName) {
    // A raw quote would end the filename value and a line break its header line; other bytes,
    // UTF-8 included, pass unchanged.
    if (c == '"') {
      quoted += "%22";
    } else if (c == '\r') {
      quoted += "%0D";
    } else if (c == '\n') {
      quoted += "%0A";
    } else {
      quoted += c;
    }
  }
  return quoted;
}

std::string IssueUploadBody::Build(const std::string& boundary, const std::string& fileName,
                                   std::span<const std::uint8_t> file) {
  std::string body = "--" + boundary +
                     "\r\nContent-Disposition: form-data; name=\"field_key\"\r\n\r\n"
                     "multi_attachment\r\n--" +
                     boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" +
                     QuotedFileName(fileName) +
                     "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
  body.append(file.begin(), file.end());
  // This leading CRLF belongs to the delimiter, not to the file.
  body += "\r\n--" + boundary + "--\r\n";
  return body;
}

}  // namespace Mox::Dravel
