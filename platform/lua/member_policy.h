#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace lua {

// Which members of one host type scripts see: every member, only the named ones, or all but
// the named ones. Applies to members the type itself declares; inherited members follow their
// own type's policy. Constructors and nested types are always visible.
class MemberPolicy {
 public:
  enum class Mode { Every, Only, AllBut };

  static constexpr std::string_view kExceptMarker = "@";

  MemberPolicy() = default;
  static MemberPolicy Every() { return {}; }
  static MemberPolicy Only(std::vector<std::string> names);
  static MemberPolicy AllBut(std::vector<std::string> names);
  // The binding list's notation: an empty list shows every member, a list starting with "@"
  // hides the other entries, any other list shows only its entries.
  static MemberPolicy FromList(const std::vector<std::string>& list);

  Mode mode() const { return mode_; }
  bool Shows(std::string_view member) const;

 private:
  MemberPolicy(Mode mode, std::vector<std::string> names);

  Mode mode_ = Mode::Every;
  std::set<std::string, std::less<>> names_;
};

// The policies of all types by full type name; types without one show every member. Main
// thread.
class MemberPolicies {
 public:
  void Set(std::string typeFullName, MemberPolicy policy);
  void Clear() { policies_.clear(); }
  bool Shows(std::string_view typeFullName, std::string_view member) const;

 private:
  std::map<std::string, MemberPolicy, std::less<>> policies_;
};

}  // namespace lua
