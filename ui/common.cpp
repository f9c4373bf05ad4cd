/*
 * Reads "name=value" lines out of a text block and walks component trees of the UI toolkit.
 * StringValue does the search and remembers what it finds in a cache kept for the life of the
 * process; the integer and boolean readers build on it. They differ in how they treat a value that
 * is not a number: IntValueOr reports it through a flag, and IntValue turns that flag into an
 * exception. The tree functions recurse through child components.
 */
#include "ui/common.h"

#include <cctype>
#include <charconv>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/engine/application.h"
#include "ui/toolkit/g_component.h"

namespace Mox::Dravel {
namespace {

// The whole trimmed text must be one number that fits an int: " +5 " gives 5, while "5x", an empty
// text and an overflowing number give none.
std::optional<int> ParseInt(const std::string& text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  // from_chars takes a minus sign only.
  const bool plus = begin < end && text[begin] == '+';
  if (plus) ++begin;
  // With the plus skipped, from_chars would read "+-5" as -5, so a second sign is refused here.
  if (begin == end || text[begin] == '+' || (plus && text[begin] == '-')) return std::nullopt;
  int value = 0;
  const auto [last, error] = std::from_chars(text.data() + begin, text.data() + end, value);
  if (error != std::errc() || last != text.data() + end) return std::nullopt;
  return value;
}

}  // namespace

std::map<std::pair<std::string, std::string>, std::string>& Common::s_bindPathCache() {
  static std::map<std::pair<std::string, std::string>, std::string> cache;
  return cache;
}

std::string Common::StringValue(const std::string& data, const std::string& name) {
  if (data.empty() || name.empty()) return "";
  // By the pair: data + "_" + name as one text names different pairs alike.
  auto key = std::make_pair(data, name);
  const auto cached = s_bindPathCache().find(key);
  if (cached != s_bindPathCache().end()) return cached->second;
  const std::size_t at = data.find(name);
  // The early returns skip the cache, so a name without a value is searched for again on each
  // call.
  if (at == std::string::npos) return "";
  const std::size_t equals = data.find('=', at);
  if (equals == std::string::npos) return "";
  const std::size_t lineFeed = data.find('\n', at);
  std::string value;
  if (lineFeed == std::string::npos || lineFeed == 0) {
    value = data.substr(equals + 1);
  } else if (lineFeed < equals) {
    // The "=" belongs to a later line: this key has no value.
    return "";
  } else {
    // For "hp" in "hp=10\nmp=5" the equals sign is at 2 and the line feed at 5, so 5 - 2 - 1 = 2
    // characters are taken: "10".
    value = data.substr(equals + 1, lineFeed - equals - 1);
  }
  s_bindPathCache().emplace(std::move(key), value);
  return value;
}

// An empty tag counts as included in any text that is not empty.
bool Common::Include(const std::string& data, const std::string& tag) {
  return !data.empty() && data.find(tag) != std::string::npos;
}

int Common::IntValue(const std::string& data, const std::string& name, int defaultValue) {
  bool valid = true;
  const int value = IntValueOr(data, name, defaultValue, &valid);
  if (!valid) {
    throw std::invalid_argument("Common.IntValue: the value of " + name +
                                " is not a whole number: " + StringValue(data, name));
  }
  return value;
}

int Common::IntValueOr(const std::string& data, const std::string& name, int defaultValue,
                       bool* valid) {
  const std::string text = StringValue(data, name);
  *valid = true;
  // An absent or empty value is not an error: the default is returned and the flag stays true. A
  // value of blanks alone does get as far as ParseInt and is reported as invalid.
  if (text.empty()) return defaultValue;
  const std::optional<int> parsed = ParseInt(text);
  if (!parsed) {
    *valid = false;
    return defaultValue;
  }
  return *parsed;
}

// Absent, zero and negative values are false. A word such as "true" throws, because the value must
// be a number.
bool Common::BoolValue(const std::string& data, const std::string& name) {
  return IntValue(data, name, 0) > 0;
}

std::string Common::GetShortName(const std::string& fullPath) {
  const std::size_t slash = fullPath.rfind('/');
  // A path ending in a slash gives an empty name.
  return slash == std::string::npos ? fullPath : fullPath.substr(slash + 1);
}

void Common::BindChildren(Loomkit::GComponent* comp, const CellBindFunctaion& callback) {
  if (comp == nullptr) throw std::invalid_argument("Common.BindChildren: no component");
  // A snapshot: the callback may add or remove children.
  const std::vector<std::shared_ptr<Loomkit::GObject>> children = comp->GetChildren();
  for (const auto& child : children) {
    Loomkit::GComponent* component = child->asCom();
    if (component == nullptr || component->compType == Loomkit::CompType::Root ||
        component->compType == Loomkit::CompType::Window) {
      continue;
    }
    // A component with user data goes to the callback and is not searched further, so the callback
    // has to deal with whatever lies inside it. One without data is searched, unless it is a list.
    if (!component->baseUserData.empty()) {
      callback(component);
    } else if (component->compType != Loomkit::CompType::List) {
      BindChildren(component, callback);
    }
  }
}

int Common::GetSystemLanguage() {
  return static_cast<int>(engine::Application::systemLanguage());
}

// Applies the setting to the component first and then to everything below it. A null or an object
// that is not a component ends that branch.
void Common::SetPerspective(Loomkit::GObject* obj, bool persective) {
  Loomkit::GComponent* component = obj ? obj->asCom() : nullptr;
  if (component == nullptr) return;
  component->SetPerspective(persective);
  for (int i = 0; i < component->numChildren(); ++i) {
    SetPerspective(component->GetChildAt(i), persective);
  }
}

}  // namespace Mox::Dravel
