#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>

namespace Loomkit {
class GComponent;
class GObject;
}  // namespace Loomkit

namespace Mox::Dravel {

// Script helpers over component user data (lines "key=value" separated by line feeds), tagged
// child components, perspective and the system language. Main thread only.
class Common {
 public:
  using CellBindFunctaion = std::function<void(Loomkit::GComponent* comp)>;

  // The value after the first "=" that follows the first occurrence of `name` anywhere in
  // `data`, up to the next line feed; "" when there is none, or when a line feed comes before
  // that "=". Found values are cached by (data, name) for the process.
  static std::string StringValue(const std::string& data, const std::string& name);
  static bool Include(const std::string& data, const std::string& tag);
  // StringValue as a decimal integer (white space around it and a sign allowed); defaultValue
  // when it is empty. Anything else throws std::invalid_argument.
  static int IntValue(const std::string& data, const std::string& name, int defaultValue);
  // Like IntValue, but a value that is not a whole number gives defaultValue and reports
  // false: for host callers that must not stop midway.
  static int IntValueOr(const std::string& data, const std::string& name, int defaultValue,
                        bool* valid);
  static bool BoolValue(const std::string& data, const std::string& name);
  static std::string GetShortName(const std::string& fullPath);
  // callback(child) for each component below comp with user data, without looking inside it;
  // roots and windows are skipped, lists not entered. Throws std::invalid_argument for none.
  static void BindChildren(Loomkit::GComponent* comp, const CellBindFunctaion& callback);
  static int GetSystemLanguage();
  // The perspective flag of obj and every component below it, when obj is a component.
  static void SetPerspective(Loomkit::GObject* obj, bool persective);

 private:
  static std::map<std::pair<std::string, std::string>, std::string>& s_bindPathCache();
};

}  // namespace Mox::Dravel
