#pragma once

#include <map>
#include <optional>
#include <string>

namespace Loomkit {

// The toolkit's translation source: texts by key, read from a string table. A table is XML:
//   <strings><string name="Login.title">Welcome</string>...</strings>
// Main thread only.
class TranslationHelper {
 public:
  // Makes the table in `xml` the source; false, with the source unchanged, when it is not
  // well-formed or not of that layout.
  static bool LoadFromXML(const std::string& xml);
  static std::optional<std::string> Get(const std::string& key);
  static void Clear() { strings().clear(); }
  static std::size_t count() { return strings().size(); }

 private:
  static std::map<std::string, std::string>& strings();
};

}  // namespace Loomkit
