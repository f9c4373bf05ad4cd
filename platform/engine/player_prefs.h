#pragma once

#include <string>

// The engine's small-value store: ints, floats and texts by key, kept as one JSON file
// "playerprefs.json" directly under the persistent data folder. Loaded on first use, written
// only by Save. Process-wide; main thread only.
namespace engine {

class PlayerPrefs {
 public:
  static constexpr const char* kFileName = "playerprefs.json";

  // A missing key, or a key holding another kind of value, gives the default.
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static void SetString(const std::string& key, std::string value);
  static int GetInt(const std::string& key, int defaultValue = 0);
  static void SetInt(const std::string& key, int value);
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  static void SetFloat(const std::string& key, float value);

  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();

  // False when there is no persistent data folder or the file cannot be written; the previous
  // file is then left as it was.
  static bool Save();

  // Forgets the values in memory; the next use reads the file again.
  static void Reset();
};

}  // namespace engine
