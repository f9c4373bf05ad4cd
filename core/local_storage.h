#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Mox::Dravel {

// The client's small persistent state: general, per-user and per-user-and-model settings as
// JSON string dictionaries, and the one-value state files. Files lie under the path service's
// write path and change only through the save operations. Main thread only.
class LocalStorage {
 public:
  static constexpr const char* _fileName = "storage.json";
  static constexpr const char* _versionFileName = "version.txt";
  static constexpr const char* _packetFileName = "packet.txt";
  static constexpr const char* _updateCounterFileName = "updateCounter.txt";
  static constexpr const char* kUserFolder = "user";
  static constexpr const char* kRefusedName = "LocalStorage: refused name {0}";

  // With a model name, from that model's dictionary (made empty for a model not seen before);
  // else from the user or the general one. None when the key is absent.
  static std::optional<std::string> GetValue(const std::string& key, bool isUser = false,
                                             const std::string& modelName = "");
  static void SetValue(const std::string& key, const std::string& value, bool isUser = false,
                       const std::string& modelName = "");
  static void ClearValue(const std::string& key, bool isUser = false);

  // Writes the general settings to "storage.json". Before the file was read, its values are
  // merged in first, those in memory winning, so that an early save keeps the stored settings.
  static void Save();
  // Loads "storage.json" once; a missing or damaged file leaves the store unread.
  static void Read();

  static void ReadUserSetting(const std::string& userGuid);
  static void SaveUserSetting(const std::string& userGuid);
  static void ClearUserSetting();
  static void ReadUserModelSetting(const std::string& userGuid, const std::string& modelName);
  static void SaveUserModelSetting(const std::string& userGuid, const std::string& modelName);
  static void ClearUserModelSetting();

  static std::optional<std::string> ReadVersion();
  static void SaveVersion(const std::string& version);
  static std::optional<std::string> ReadPacket();
  static void SavePacket(const std::string& packet);
  // 0 when the file is missing or does not hold a decimal int.
  static int ReadUpdateCounter();
  static void SaveUpdateCounter(int count);

  // A file under the write path. As JSON, the decoded value; as plain text, a JSON string of
  // the text with its \u escapes turned into characters. None when missing or undecodable.
  static std::optional<nlohmann::ordered_json> ReadFromFile(const std::string& fileName,
                                                            bool isJson);
  // The raw text; none when missing, "" after a logged read failure.
  static std::optional<std::string> ReadStrFromFile(const std::string& fileName,
                                                    bool isJson = false);
  // Replaces the file in one step; a failure is logged and thrown as std::runtime_error.
  static void SaveToFile(const std::string& fileName, const std::string& content);
  // The first len bytes to the application data folder + "/" + filename, creating folders;
  // a failure is logged and thrown as std::runtime_error.
  static void SaveBytes(const std::string& filename, std::span<const std::uint8_t> content,
                        int len);

  // Back to the first start: empty dictionaries, no user or model files, "storage.json" unread.
  // Tests only: each case starts from its own folders.
  static void ResetForTests();
};

}  // namespace Mox::Dravel
