#pragma once

#include <map>
#include <optional>
#include <string>

namespace Loomkit {

struct ItemDescription;

// The toolkit's translation source: texts by key, read from a string table. A table is XML:
//   <strings><string name="Main-title">Welcome</string>...</strings>
// A child's text is keyed by its component's item name, "-" and the child's name; a button
// child's selected title by that key and "-selected". Main thread only.
class TranslationHelper {
 public:
  // Makes the table in `xml` the source; false, with the source unchanged, when it is not
  // well-formed or not of that layout.
  static bool LoadFromXML(const std::string& xml);
  static std::optional<std::string> Get(const std::string& key);
  // Child `index` of `component`: its text from the table, else the description's own.
  static std::string TranslateText(const ItemDescription& component, std::size_t index);
  // Its selected title from the table, when the table has one.
  static std::optional<std::string> TranslateSelectedText(const ItemDescription& component,
                                                          std::size_t index);
  static void Clear() { strings().clear(); }
  static std::size_t count() { return strings().size(); }

 private:
  static std::map<std::string, std::string>& strings();
  static std::string TextKey(const ItemDescription& component, std::size_t index);
};

}  // namespace Loomkit
