/*
 * Decides which members of a host type are visible, from a mode and a set of names; MemberPolicies
 * finds the type's policy first and then asks it.
 */
#include "platform/lua/member_policy.h"

#include <utility>

namespace lua {

MemberPolicy::MemberPolicy(Mode mode, std::vector<std::string> names) : mode_(mode) {
  for (std::string& name : names) names_.insert(std::move(name));
}

// An empty list here shows nothing, while FromList reads an empty list as every member.
MemberPolicy MemberPolicy::Only(std::vector<std::string> names) {
  return MemberPolicy(Mode::Only, std::move(names));
}

MemberPolicy MemberPolicy::AllBut(std::vector<std::string> names) {
  return MemberPolicy(Mode::AllBut, std::move(names));
}

MemberPolicy MemberPolicy::FromList(const std::vector<std::string>& list) {
  if (list.empty()) return Every();
  // Only the first entry is tested as the marker: "@", "Fail" hides Fail, and "@" alone hides
  // nothing.
  if (list.front() == kExceptMarker) {
    return AllBut(std::vector<std::string>(list.begin() + 1, list.end()));
  }
  return Only(list);
}

bool MemberPolicy::Shows(std::string_view member) const {
  switch (mode_) {
    case Mode::Every:
      return true;
    case Mode::Only:
      return names_.contains(member);
    case Mode::AllBut:
      return !names_.contains(member);
  }
  return true;
}

// A second call for the same type replaces its policy; names are not merged.
void MemberPolicies::Set(std::string typeFullName, MemberPolicy policy) {
  policies_.insert_or_assign(std::move(typeFullName), std::move(policy));
}

bool MemberPolicies::Shows(std::string_view typeFullName, std::string_view member) const {
  auto found = policies_.find(typeFullName);
  return found == policies_.end() || found->second.Shows(member);
}

}  // namespace lua
