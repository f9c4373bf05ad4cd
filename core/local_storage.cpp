/*
 * Keeps string settings in memory and copies them to and from JSON files, with a few one-value
 * text files beside them. The dictionaries live in one State object; a read turns a parsed object
 * into strings and replaces or merges the dictionary, and a save writes the whole dictionary back.
 * Reads end in ReadStrFromFile and text writes in SaveToFile, where the name is checked and the
 * path service asked for the real path. For user and model settings the read call must come first,
 * because it records the file name the save call uses.
 */
#include "core/local_storage.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "core/atomic_file.h"
#include "core/file_util.h"
#include "core/platform_interface.h"
#include "core/relative_path.h"
#include "core/unicode_escapes.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"

namespace Mox::Dravel {
namespace fs = std::filesystem;
namespace {

using Settings = nlohmann::ordered_map<std::string, std::string>;

// The store's whole state, so that ResetForTests can return to the first start with one
// assignment.
struct State {
  Settings _settingDic;
  Settings _userSettingDic;
  std::map<std::string, Settings> _userModelSettingDic;
  std::optional<std::string> _userSettingFile;
  // File name by model name. An entry also marks the model as read, so a second read of it does
  // nothing.
  std::map<std::string, std::string> _userModelSettingFileDic;
  // Set once "storage.json" has been loaded, or merged by a first Save. From then on memory is the
  // newer copy and Read leaves it alone.
  bool _readFlag = false;
};

// A function-local static is built on first use, so the order in which other files' statics are
// built does not matter.
State& state() {
  static State value;
  return value;
}

constexpr const char* kNoWritePath = "No write path on this platform";

// Logs before throwing, so the failure is on record even where a caller swallows the exception, as
// ReadUserSetting does. Because it never returns, SaveToFile can dereference its path right after
// the check.
[[noreturn]] void RaiseWriteFailure(const std::string& message) {
  engine::Debug::LogError(message);
  throw std::runtime_error(message);
}

// None when no path service is installed or it has no write path. Reads then report a missing
// file, while SaveToFile throws.
std::optional<std::string> WritePath(const std::string& fileName) {
  PlatformInterface* paths = PlatformInterface::instance();
  if (paths == nullptr) return std::nullopt;
  return paths->GetWritePath(fileName);
}

// With singleName the text must be one path component, as for a user or model name that becomes
// part of a file name; otherwise a relative path such as "user/u1.json" passes too. A refusal is
// logged here, so callers just return or throw.
bool AcceptName(const std::string& name, bool singleName) {
  if (singleName ? RelativePath::IsSingleName(name) : RelativePath::IsSafe(name)) return true;
  engine::Debug::LogFormat(engine::LogType::Error, LocalStorage::kRefusedName, name);
  return false;
}

// The setting files' text: no white space; inside strings only printable ASCII stays as it is,
// every other character becomes \u and its UTF-16 code units in lower-case hex (the five usual
// control characters keep their short escapes).
std::string ToSettingJson(const Settings& settings) {
  // The ordered object keeps the dictionary's insertion order, so the members are written in a
  // stable order.
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const auto& [key, value] : settings) object[key] = value;
  // Indent -1 gives the compact form and true asks for ASCII output. With the replace handler,
  // invalid UTF-8 in a value becomes U+FFFD instead of making dump throw and the save fail.
  return object.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
}

// A JSON object's members in their text forms; a null member is left out.
Settings ToSettings(const nlohmann::ordered_json& object) {
  Settings settings;
  for (const auto& [key, value] : object.items()) {
    if (value.is_null()) continue;
    // A string is taken without its quotes; other values keep their JSON text, so 5 becomes "5"
    // and true becomes "true". The next save writes them as strings.
    settings[key] = value.is_string() ? value.get<std::string>() : value.dump();
  }
  return settings;
}

// The file's entries with those in memory written over them.
Settings MergeOver(const nlohmann::ordered_json& stored, const Settings& inMemory) {
  // Stored keys keep their places and new ones go to the end: {"a":"1","b":"2"} with b = "new" and
  // c = "3" in memory gives a, b, c with the values "1", "new", "3".
  Settings merged = ToSettings(stored);
  for (const auto& [key, value] : inMemory) merged[key] = value;
  return merged;
}

// A failure here is logged and no more, since SaveToFile creates the parent folder again and
// raises its own error.
void EnsureUserFolder() {
  std::optional<std::string> folder = WritePath(LocalStorage::kUserFolder);
  if (!folder) return;
  std::error_code error;
  fs::create_directories(*folder, error);
  if (error) engine::Debug::LogError(error.message());
}

void SaveSettings(const std::string& fileName, const Settings& settings) {
  LocalStorage::SaveToFile(fileName, ToSettingJson(settings));
}

// int parsing as the counter file was written: surrounding white space and a sign allowed.
std::optional<int> ParseInt(std::string_view text) {
  constexpr std::string_view kWhiteSpace = " \t\r\n\f\v";
  const std::size_t first = text.find_first_not_of(kWhiteSpace);
  // Empty or all-blank text stops here, before npos could enter the length sum below.
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
  // from_chars takes a minus sign but no plus, so the plus is dropped first: "+4" is parsed as
  // "4".
  if (text.starts_with('+')) text.remove_prefix(1);
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing text such as "12abc"; the error check refuses text without
  // digits and values outside int, such as "99999999999".
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A model name takes precedence over isUser. The lookup by model inserts an empty dictionary for a
// new name, but records no file, so the model still counts as unread.
Settings& DictionaryFor(bool isUser, const std::string& modelName) {
  State& s = state();
  if (!modelName.empty()) return s._userModelSettingDic[modelName];
  return isUser ? s._userSettingDic : s._settingDic;
}

}  // namespace

std::optional<std::string> LocalStorage::GetValue(const std::string& key, bool isUser,
                                                  const std::string& modelName) {
  const Settings& settings = DictionaryFor(isUser, modelName);
  auto found = settings.find(key);
  if (found == settings.end()) return std::nullopt;
  return found->second;
}

void LocalStorage::SetValue(const std::string& key, const std::string& value, bool isUser,
                            const std::string& modelName) {
  DictionaryFor(isUser, modelName)[key] = value;
}

// Changes memory alone; model dictionaries cannot be reached from here, as the model name passed
// on is empty.
void LocalStorage::ClearValue(const std::string& key, bool isUser) {
  DictionaryFor(isUser, "").erase(key);
}

void LocalStorage::Save() {
  State& s = state();
  // A save before the first read (start-up saves packet keys before any script reads the
  // store) would otherwise replace every stored setting with the few set so far.
  if (!s._readFlag) {
    std::optional<nlohmann::ordered_json> stored = ReadFromFile(_fileName, true);
    if (stored && stored->is_object()) s._settingDic = MergeOver(*stored, s._settingDic);
    // Set even when the file was missing or damaged. Otherwise a later Read would replace the
    // values in memory with the file's.
    s._readFlag = true;
  }
  SaveSettings(_fileName, s._settingDic);
}

void LocalStorage::ResetForTests() {
  state() = State();
}

void LocalStorage::Read() {
  State& s = state();
  if (s._readFlag) return;
  std::optional<nlohmann::ordered_json> stored = ReadFromFile(_fileName, true);
  // The flag stays false here, so a later call tries the file again.
  if (!stored || !stored->is_object()) return;
  // Replaces where Save merges: values set before the first Read are dropped, even those whose
  // keys the file lacks.
  s._settingDic = ToSettings(*stored);
  s._readFlag = true;
}

// Values already in memory win over the file's. Call ClearUserSetting before changing to another
// user, or the earlier user's values are merged into the new one's.
void LocalStorage::ReadUserSetting(const std::string& userGuid) {
  if (userGuid.empty() || !AcceptName(userGuid, true)) return;
  EnsureUserFolder();
  State& s = state();
  try {
    // Recorded before the read, because SaveUserSetting below writes to this name and not to one
    // made from its argument.
    s._userSettingFile = std::string(kUserFolder) + "/" + userGuid + ".json";
    std::optional<nlohmann::ordered_json> stored = ReadFromFile(*s._userSettingFile, true);
    // A missing, damaged or non-object file is written at once from the values in memory. If that
    // write throws, the catch below ends it.
    if (!stored || !stored->is_object()) {
      SaveUserSetting(userGuid);
      return;
    }
    s._userSettingDic = MergeOver(*stored, s._userSettingDic);
  } catch (const std::exception&) {
    // The user file is optional state: a failure keeps the settings already in memory.
  }
}

// Does nothing until ReadUserSetting has recorded a file. A write failure is thrown to the caller.
void LocalStorage::SaveUserSetting(const std::string& /*userGuid*/) {
  State& s = state();
  if (s._userSettingFile) SaveSettings(*s._userSettingFile, s._userSettingDic);
}

void LocalStorage::ClearUserSetting() {
  State& s = state();
  s._userSettingDic.clear();
  // Without this, a later save would write the next values into the previous user's file.
  s._userSettingFile.reset();
}

// Like ReadUserSetting for one model, but with no catch: a failed first write reaches the caller.
void LocalStorage::ReadUserModelSetting(const std::string& userGuid, const std::string& modelName) {
  if (userGuid.empty() || modelName.empty()) return;
  if (!AcceptName(userGuid, true) || !AcceptName(modelName, true)) return;
  EnsureUserFolder();
  State& s = state();
  // The key is the model name without the user, so reading the same model for another user returns
  // here until ClearUserModelSetting is called.
  if (s._userModelSettingFileDic.contains(modelName)) return;
  const std::string fileName =
      std::string(kUserFolder) + "/" + userGuid + "_" + modelName + ".json";
  s._userModelSettingFileDic[modelName] = fileName;
  // Takes in values that were set before the read; a std::map reference stays valid while other
  // models are added.
  Settings& inMemory = s._userModelSettingDic[modelName];
  std::optional<nlohmann::ordered_json> stored = ReadFromFile(fileName, true);
  if (stored && stored->is_object()) {
    inMemory = MergeOver(*stored, inMemory);
    return;
  }
  SaveUserModelSetting(userGuid, modelName);
}

void LocalStorage::SaveUserModelSetting(const std::string& /*userGuid*/,
                                        const std::string& modelName) {
  State& s = state();
  auto file = s._userModelSettingFileDic.find(modelName);
  // A model that was not read has no file, so its values stay in memory.
  if (file == s._userModelSettingFileDic.end()) return;
  SaveSettings(file->second, s._userModelSettingDic[modelName]);
}

void LocalStorage::ClearUserModelSetting() {
  State& s = state();
  s._userModelSettingDic.clear();
  s._userModelSettingFileDic.clear();
}

std::optional<std::string> LocalStorage::ReadVersion() {
  return ReadStrFromFile(_versionFileName);
}

void LocalStorage::SaveVersion(const std::string& version) {
  SaveToFile(_versionFileName, version);
}

std::optional<std::string> LocalStorage::ReadPacket() {
  return ReadStrFromFile(_packetFileName);
}

void LocalStorage::SavePacket(const std::string& packet) {
  SaveToFile(_packetFileName, packet);
}

int LocalStorage::ReadUpdateCounter() {
  std::optional<std::string> text = ReadStrFromFile(_updateCounterFileName);
  if (!text) return 0;
  return ParseInt(*text).value_or(0);
}

void LocalStorage::SaveUpdateCounter(int count) {
  SaveToFile(_updateCounterFileName, std::to_string(count));
}

std::optional<nlohmann::ordered_json> LocalStorage::ReadFromFile(const std::string& fileName,
                                                                 bool isJson) {
  std::optional<std::string> text = ReadStrFromFile(fileName, isJson);
  if (!text) return std::nullopt;
  // A parse error is logged and becomes none, so callers treat a damaged file like a missing one.
  // The "" of a failed read ends the same way for JSON, as empty text does not parse.
  try {
    // JSON goes to the parser as written: it decodes escapes, surrogate pairs included, where
    // a replacement before parsing would break strings holding quotes, control characters or a
    // literal backslash-u.
    if (isJson) return nlohmann::ordered_json::parse(*text);
    return nlohmann::ordered_json(UnicodeEscapes::Decode(*text));
  } catch (const std::exception& failure) {
    engine::Debug::LogError(failure.what());
    return std::nullopt;
  }
}

std::optional<std::string> LocalStorage::ReadStrFromFile(const std::string& fileName,
                                                         bool /*isJson*/) {
  if (!AcceptName(fileName, false)) return std::nullopt;
  std::optional<std::string> path = WritePath(fileName);
  if (!path) return std::nullopt;
  std::error_code status;
  // False for a missing file and for a folder; the error code overload keeps file system errors
  // from being thrown.
  if (!fs::is_regular_file(*path, status)) return std::nullopt;
  engine::Debug::LogFormat(engine::LogType::Log, "read {0}", *path);
  std::ifstream in(*path, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  // Checks the input stream and not text: copying an empty file sets the fail bit on text, yet ""
  // is then the right result.
  if (!in || in.bad()) {
    engine::Debug::LogError(std::string("Could not read ") + *path + ": " + std::strerror(errno));
    return "";
  }
  return text.str();
}

void LocalStorage::SaveToFile(const std::string& fileName, const std::string& content) {
  if (!AcceptName(fileName, false)) RaiseWriteFailure("Refused file name: " + fileName);
  std::optional<std::string> path = WritePath(fileName);
  if (!path) RaiseWriteFailure(kNoWritePath);
  std::error_code status;
  fs::create_directories(fs::path(*path).parent_path(), status);
  if (status) RaiseWriteFailure(status.message());
  // Through a temporary file: a crash mid-write must not leave a damaged file, which the next
  // read would take as missing and replace.
  if (std::optional<std::string> error = AtomicFile::Write(*path, content)) {
    RaiseWriteFailure(*error);
  }
}

// Writes under the application data folder, not the write path, so it needs no path service.
void LocalStorage::SaveBytes(const std::string& filename, std::span<const std::uint8_t> content,
                             int len) {
  if (!AcceptName(filename, false)) RaiseWriteFailure("Refused file name: " + filename);
  const std::string path = engine::Application::dataPath() + "/" + filename;
  std::error_code status;
  fs::create_directories(fs::path(path).parent_path(), status);
  if (status) RaiseWriteFailure(status.message());
  // A negative len is raised to 0 before the cast, which would otherwise make it huge. With 4
  // bytes of content, len 3 writes 3, len 10 writes 4 and len -1 writes none.
  const std::size_t count = std::min(content.size(), static_cast<std::size_t>(std::max(len, 0)));
  std::string error;
  if (!FileUtil::WriteBytes(path, content.first(count), error)) RaiseWriteFailure(error);
}

}  // namespace Mox::Dravel
