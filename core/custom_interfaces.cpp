/*
 * Turns a relative data path into the place where each platform keeps that file, and opens web
 * addresses on the desktop. Paths are first put in standard form by StandardlizePath; the lookups
 * that know downloaded content then try the upgrade folder and fall back to the shipped data. Init
 * fills the root folders that the Android, iOS and Editor lookups join to the path, so it has to
 * run before them. OpenUrl passes through one shared check before a process is started.
 */
#include "core/custom_interfaces.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "core/const.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/engine/process.h"

namespace Mox::Dravel {
namespace {

// {0} is the step that failed and {1} its detail, as in "Standalone.OpenUrl: Refused URL /
// calc.exe".
constexpr const char* kStandaloneOpenUrlError = "Standalone.OpenUrl: {0} / {1}";
constexpr const char* kEditorOpenUrlError = "Editor.OpenUrl: {0} / {1}";
// The desktop's opener of web addresses; it gets the URL as one argument, never through a shell.
constexpr const char* kUrlOpener = "xdg-open";

// The size test comes first because std::equal reads as many characters of text as prefix has, and
// would run past the end of a shorter text.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           // tolower is undefined for negative values other than EOF, which a plain char above
           // 0x7F can be, hence the casts.
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

// Only a web address may be opened: the text comes from scripts, and anything else would start
// an arbitrary program or file.
bool IsWebUrl(std::string_view url) {
  std::string_view rest;
  if (StartsWithNoCase(url, "https://")) {
    rest = url.substr(8);
  } else if (StartsWithNoCase(url, "http://")) {
    rest = url.substr(7);
  } else {
    return false;
  }
  if (rest.empty() || rest.front() == '/') return false;
  return std::none_of(url.begin(), url.end(), [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F;
  });
}

// Nothing is returned, so the log is how a failure shows: one error line for a refused URL, a
// failed start or a non-zero exit code, and no line on success. Because an accepted URL begins
// with its scheme, the opener cannot take it for a command-line option.
void OpenWebUrl(const std::string& url, const char* errorPattern) {
  if (!IsWebUrl(url)) {
    engine::Debug::LogFormat(engine::LogType::Error, errorPattern, "Refused URL", url);
    return;
  }
  engine::ProcessResult result = engine::ProcessStart(kUrlOpener, {url});
  if (!result.started) {
    engine::Debug::LogFormat(engine::LogType::Error, errorPattern, "Process start failed",
                             result.error);
  } else if (result.exitCode != 0) {
    engine::Debug::LogFormat(engine::LogType::Error, errorPattern, "Process failed",
                             "exit code " + std::to_string(result.exitCode));
  }
}

std::string FileUrl(const std::string& path) {
  return "file://" + path;
}

}  // namespace

namespace Android {

void CustomInterface::Init() {
  engine::Debug::Log("Init Platform Android");
  // Both roots are read once and kept, so a later change of the application's folders has no
  // effect until Init runs again.
  _nativePath = engine::Application::streamingAssetsPath();
  _writeRootPath = engine::Application::persistentDataPath();
  // _upgradePath is not assigned in this method; the line shows the value it already holds.
  engine::Debug::LogFormat(
      engine::LogType::Log,
      "Init Platform Android Data Native Path: {0} Data Update Path: {1} Document Path: {2}",
      _nativePath, _upgradePath, _writeRootPath);
}

bool CustomInterface::IsFileUpdate(const std::string& relativePath) {
  return UpgradeCopyExists(StandardlizePath(relativePath));
}

// The upgrade folder is asked first so that a downloaded file hides the shipped one. With
// "/shipped" as native path, "Cfg/A.bytes" gives "/shipped/data/cfg/a.bytes", or "cfg/a.bytes"
// directly under the upgrade folder, without the "data" level.
std::string CustomInterface::GetPath(const std::string& relativePath) {
  const std::string p = StandardlizePath(relativePath);
  if (UpgradeCopyExists(p)) return UpgradeCopy(p);
  return _nativePath + "/data/" + p;
}

std::string CustomInterface::GetBundlePath(const std::string& relativePath) {
  const std::string p = StandardlizePath(relativePath);
  if (UpgradeCopyExists(p)) return FileUrl(UpgradeCopy(p));
  // No scheme is added here, since on a device the shipped folder is already a URL.
  return _nativePath + "/data/" + p;
}

// The upgrade folder plays no part in writing. The result is just a string; no folder is created.
std::string CustomInterface::GetWritePath(const std::string& relativePath) {
  return _writeRootPath + "/data/" + StandardlizePath(relativePath);
}

}  // namespace Android

namespace iOS {

void CustomInterface::Init() {
  engine::Debug::Log("Init Platform iOS");
  _nativePath = engine::Application::streamingAssetsPath();
  _writeRootPath = engine::Application::persistentDataPath();
  engine::Debug::LogFormat(
      engine::LogType::Log,
      "Init Platform iOS Data Native Path: {0} Data Update Path: {1} Document Path: {2}",
      _nativePath, _upgradePath, _writeRootPath);
}

bool CustomInterface::IsFileUpdate(const std::string& relativePath) {
  return UpgradeCopyExists(StandardlizePath(relativePath));
}

std::string CustomInterface::GetPath(const std::string& relativePath) {
  const std::string p = StandardlizePath(relativePath);
  if (UpgradeCopyExists(p)) return UpgradePath(p);
  return FileUrl(NativeDataPath(p));
}

std::string CustomInterface::GetBundlePath(const std::string& relativePath) {
  const std::string p = StandardlizePath(relativePath);
  if (UpgradeCopyExists(p)) return FileUrl(UpgradePath(p));
  return FileUrl(NativeDataPath(p));
}

std::string CustomInterface::GetWritePath(const std::string& relativePath) {
  return _writeRootPath + "/data/" + StandardlizePath(relativePath);
}

// Takes a path already in standard form and does not convert it again; UpgradePath expects the
// same.
std::string CustomInterface::NativeDataPath(const std::string& standardPath) const {
  return _nativePath + "/data/" + standardPath;
}

std::string CustomInterface::UpgradePath(const std::string& standardPath) const {
  return UpgradeCopy(standardPath);
}

}  // namespace iOS

namespace Standalone {

// Stores no folders, because the lookups below ask the application for its data path on each call.
void CustomInterface::Init() {
  engine::Debug::Log("Init Platform Standalone: Windows / Mac OSX");
}

// The ".." stays in the text for the file system to resolve: "/app/Data" gives
// "/app/Data/../data/cfg/a.bytes". An upgrade copy is not considered, unlike in GetBundlePath.
std::string CustomInterface::GetPath(const std::string& relativePath) {
  return engine::Application::dataPath() + "/../data/" + StandardlizePath(relativePath);
}

std::string CustomInterface::GetBundlePath(const std::string& relativePath) {
  const std::string p = StandardlizePath(relativePath);
  if (UpgradeCopyExists(p)) return "file:///" + UpgradeCopy(p);
  return FileUrl(engine::Application::dataPath() + "/../data/" + p);
}

std::string CustomInterface::GetWritePath(const std::string& relativePath) {
  return engine::Application::dataPath() + "/../data/" + StandardlizePath(relativePath);
}

void CustomInterface::OpenUrl(const std::string& url) {
  OpenWebUrl(url, kStandaloneOpenUrlError);
}

}  // namespace Standalone

namespace Editor {

// GetPath needs _dataPath from here; before Init the folder name would be missing from the middle
// of the path.
void CustomInterface::Init() {
  _dataPath = kDataFolderName;
  _upgradePath = engine::Application::persistentDataPath() + "/" + Const::s_upgradeFolderName;
}

std::string CustomInterface::GetPath(const std::string& relativePath) {
  return engine::Application::dataPath() + "/../../" + _dataPath + "/data/" +
         StandardlizePath(relativePath);
}

std::string CustomInterface::GetBundlePath(const std::string& relativePath) {
  const std::string p = StandardlizePath(relativePath);
  if (UpgradeCopyExists(p)) return "file:///" + UpgradeCopy(p);
  return FileUrl(engine::Application::dataPath() + "/../../" + _dataPath + "/data/" + p);
}

// Reading and writing share one location, so a file written here is found again by GetPath.
std::string CustomInterface::GetWritePath(const std::string& relativePath) {
  return GetPath(relativePath);
}

void CustomInterface::OpenUrl(const std::string& url) {
  OpenWebUrl(url, kEditorOpenUrlError);
}

}  // namespace Editor

namespace WebGL {

void CustomInterface::Init() {
  engine::Debug::Log("Init Platform Webgl");
}

// Has no file location to offer, so the answer is empty whatever the argument; GetWritePath does
// the same.
std::string CustomInterface::GetPath(const std::string& /*relativePath*/) {
  return "";
}

std::string CustomInterface::GetBundlePath(const std::string& relativePath) {
  const std::string p = StandardlizePath(relativePath);
  if (UpgradeCopyExists(p)) return "file:///" + UpgradeCopy(p);
  return UpgradeCopy(p);
}

std::string CustomInterface::GetWritePath(const std::string& /*relativePath*/) {
  return "";
}

void CustomInterface::OpenUrl(const std::string& url) {
  OpenWebUrl(url, kStandaloneOpenUrlError);
}

}  // namespace WebGL

}  // namespace Mox::Dravel
