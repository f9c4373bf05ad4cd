/*
 * Reads, writes, moves and hashes files, and fetches shipped files through the engine's web
 * requests because they may lie behind a URL instead of in a folder. Both write methods and the
 * copy of a shipped file end in WriteRaw, which does not create folders, so EnsureFolder has to
 * come first where the folder may be missing. Failures of file system calls are collected in error
 * codes and turned into a flag with a text, a log line or an empty result. The MD5 methods throw
 * instead, and share the steps that start a digest and format it.
 */
#include "core/file_util.h"

#include <openssl/evp.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "core/relative_path.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/engine/relative_path.h"
#include "platform/engine/web_request.h"

namespace Mox::Dravel {
namespace fs = std::filesystem;
namespace {

// {0} is the relative path and {1} the number of bytes received.
constexpr const char* kCopyLog = "CopyFromSteamingAssetToPersistent: {0} ({1} bytes)";

// Lets unique_ptr free the OpenSSL context on each way out, including the exceptions thrown below.
struct DigestContextDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextDeleter>;

// Returns a context ready for updates. A null context and a refused algorithm end in the same
// exception, so callers need no check of their own.
DigestContext NewMd5Context() {
  DigestContext context(EVP_MD_CTX_new());
  if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) {
    throw std::runtime_error("MD5 digest unavailable");
  }
  return context;
}

// Ends the digest, after which the context takes no more data. OpenSSL reports the real length, 16
// bytes for MD5, which gives 32 digits.
std::string FinishHex(EVP_MD_CTX* context) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context, digest.data(), &length) != 1) {
    throw std::runtime_error("MD5 digest failed");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // High half first, then the low half: 0xA7 gives "a" and then "7".
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0x0F];
  }
  return hex;
}

// Opening with trunc empties an existing file before the new bytes are written. On success error
// is cleared, so a text from an earlier call does not linger.
bool WriteRaw(const std::string& path, const char* data, std::size_t size, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = "Could not open " + path + ": " + std::strerror(errno);
    return false;
  }
  out.write(data, static_cast<std::streamsize>(size));
  // Closing flushes the buffer, so it comes before the check; a full disk may show up only at this
  // point.
  out.close();
  if (!out) {
    error = "Could not write " + path;
    return false;
  }
  error.clear();
  return true;
}

}  // namespace

std::string FileUtil::ShippedFileUrl(const std::string& relativePath) {
  const std::string location = engine::Application::streamingAssetsPath() + "/" + relativePath;
  if (location.find("://") != std::string::npos) return location;
  return "file://" + location;
}

std::optional<std::string> FileUtil::ReadShippedFile(const std::string& relativePath) {
  // The check comes before the URL is built, so an unsafe path starts no request.
  if (!engine::IsSafeRelativePath(relativePath)) return std::nullopt;
  auto request = engine::WebRequest::Get(ShippedFileUrl(relativePath));
  request->SendWebRequest();
  // The wait has no time limit: the call blocks until the request has ended or Wait gives up by
  // itself.
  if (!request->Wait(std::numeric_limits<double>::infinity())) return std::nullopt;
  if (request->result() != engine::WebRequestResult::Success) return std::nullopt;
  return request->text();
}

bool FileUtil::Exists(const std::string& path) {
  std::error_code error;
  // The error_code overload does not throw; a path that cannot be examined counts as not existing.
  return fs::is_regular_file(path, error);
}

std::optional<std::string> FileUtil::LoadFileByPath(const std::string& path) {
  // A folder opens as a stream that reads nothing: it would pass as an empty file.
  std::error_code status;
  if (fs::is_directory(path, status)) {
    engine::Debug::LogError("Load " + path + " failed. " +
                            std::make_error_code(std::errc::is_a_directory).message());
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    engine::Debug::LogError("Load " + path + " failed. " + std::strerror(errno));
    return std::nullopt;
  }
  std::ostringstream text;
  // An empty file gives an empty string, not an empty optional. Inserting no characters sets the
  // fail bit of text, but str() still works.
  text << in.rdbuf();
  if (in.bad()) {
    engine::Debug::LogError("Load " + path + " failed. read error");
    return std::nullopt;
  }
  return text.str();
}

bool FileUtil::WriteBytes(const std::string& path, std::span<const std::uint8_t> content,
                          std::string& error) {
  return WriteRaw(path, reinterpret_cast<const char*>(content.data()), content.size(), error);
}

bool FileUtil::WriteString(const std::string& path, const std::string& content,
                           std::string& error) {
  return WriteRaw(path, content.data(), content.size(), error);
}

bool FileUtil::MoveOverwrite(const std::string& srcPath, const std::string& destPath,
                             std::string& error) {
  std::error_code status;
  // rename would move a folder as well, so anything but a regular file is turned away first.
  if (!fs::is_regular_file(srcPath, status)) {
    error = "Source file missing: " + srcPath;
    return false;
  }
  // rename replaces the target in one step, so a failure leaves it whole.
  fs::rename(srcPath, destPath, status);
  if (!status) {
    error.clear();
    return true;
  }
  // A rename cannot cross from one file system to another. That one error leads to the copy below;
  // other errors are final.
  if (status != std::errc::cross_device_link) {
    error = status.message();
    return false;
  }
  // Across file systems: a copy beside the target first, renamed over it, then the source goes.
  std::string copy = destPath + ".tmp";
  fs::copy_file(srcPath, copy, fs::copy_options::overwrite_existing, status);
  // The copy lies in the target's folder, hence on its file system, so this rename can replace the
  // target in one step. It is skipped when the copy failed, which keeps a partial file from
  // replacing the target.
  if (!status) fs::rename(copy, destPath, status);
  if (status) {
    error = status.message();
    // A separate code, because failing to delete the leftover copy must not hide the real cause.
    std::error_code ignored;
    fs::remove(copy, ignored);
    return false;
  }
  fs::remove(srcPath, status);
  if (status) {
    error = status.message();
    return false;
  }
  error.clear();
  return true;
}

void FileUtil::EnsureFolder(const std::string& path) {
  // The last component is taken as a file name: "a/b/c.txt" ensures "a/b", and so does "a/b/" with
  // its closing slash. A bare "c.txt" has no parent and needs nothing.
  const fs::path folder = fs::path(path).parent_path();
  if (folder.empty()) return;
  std::error_code error;
  if (fs::is_directory(folder, error)) return;
  fs::create_directories(folder, error);
  if (error) {
    engine::Debug::LogError("Ensure " + folder.string() + " failed, " + error.message());
  }
}

void FileUtil::EmptyFolder(const std::string& path) {
  std::error_code error;
  if (!fs::is_directory(path, error)) return;
  // The entries are listed first and deleted afterwards, because whether a directory iterator
  // notices changes made during the walk is unspecified.
  std::vector<fs::path> files;
  std::vector<fs::path> folders;
  for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
    (it->is_directory(error) ? folders : files).push_back(it->path());
  }
  for (const auto& file : files) {
    // The first failure stops the deleting, so that error is still the one logged at the end and
    // the remaining entries stay.
    if (error) break;
    fs::remove(file, error);
  }
  for (const auto& folder : folders) {
    if (error) break;
    fs::remove_all(folder, error);
  }
  if (error) engine::Debug::LogError("Empty " + path + " failed, " + error.message());
}

// The same relative path names the source and the target, so it is checked before either is built.
// The target's folder must already exist.
bool FileUtil::CopyFromSteamingAssetToPersistent(const std::string& path, std::string& error) {
  if (!RelativePath::IsSafe(path)) {
    error = "Refused path: " + path;
    return false;
  }
  // Callers, scripts among them, expect a flag and a text, so an exception from the request or the
  // write is turned into that form.
  try {
    auto request = engine::WebRequest::Get(ShippedFileUrl(path));
    request->SendWebRequest();
    if (!request->Wait(std::numeric_limits<double>::infinity())) {
      error = std::string(engine::WebRequest::kTimeoutError);
      return false;
    }
    if (request->result() != engine::WebRequestResult::Success) {
      error = request->error();
      return false;
    }
    // The span does not own its bytes; request stays in scope until WriteBytes has finished with
    // them.
    std::span<const std::uint8_t> data = request->data();
    engine::Debug::LogFormat(engine::LogType::Log, kCopyLog, path, data.size());
    return WriteBytes(engine::Application::persistentDataPath() + "/" + path, data, error);
  } catch (const std::exception& failure) {
    error = failure.what();
    return false;
  }
}

std::string FileUtil::GetFileMd5(const std::string& path) {
  if (!Exists(path)) return "";
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Could not open " + path + ": " + std::strerror(errno));
  DigestContext context = NewMd5Context();
  // Large enough that the reads cost little next to the digest, small enough to stay in cache.
  std::vector<char> block(kMd5BlockSize);
  // The last read usually comes up short and ends the loop, yet gcount still tells how many bytes
  // arrived. A file of 100000 bytes is read as 65536 and then 34464; one of exactly 65536 needs a
  // second read that gets 0 and adds nothing.
  while (in) {
    in.read(block.data(), block.size());
    const std::streamsize got = in.gcount();
    if (got > 0) EVP_DigestUpdate(context.get(), block.data(), static_cast<std::size_t>(got));
  }
  // Reaching the end sets the eof and fail bits but not the bad bit, so this catches real read
  // errors and not the normal end.
  if (in.bad()) throw std::runtime_error("Could not read " + path);
  return FinishHex(context.get());
}

// Hashes bytes already in memory in one update; the result equals that of GetFileMd5 for a file
// with the same content.
std::string FileUtil::GetSteamingMd5(std::span<const std::uint8_t> stream) {
  DigestContext context = NewMd5Context();
  EVP_DigestUpdate(context.get(), stream.data(), stream.size());
  return FinishHex(context.get());
}

}  // namespace Mox::Dravel
