/*
 * Keeps the registered types in two maps: byName_ owns them in name order, and byIndex_ points to
 * the same objects by C++ type. Declare alone adds entries and fills both maps, and nothing
 * removes one, so a Type's address holds as long as the registry. The name order lets the
 * namespace queries walk one unbroken range.
 */
#include "platform/reflect/registry.h"

#include "platform/reflect/error.h"

namespace reflect {

Registry& Registry::Global() {
  static Registry registry;
  return registry;
}

Registry::Registry() = default;
Registry::~Registry() = default;

const Type* Registry::Find(std::string_view fullName) const {
  auto found = byName_.find(fullName);
  return found == byName_.end() ? nullptr : found->second.get();
}

const Type* Registry::Find(std::type_index index) const {
  auto found = byIndex_.find(index);
  return found == byIndex_.end() ? nullptr : found->second;
}

std::vector<const Type*> Registry::Types() const {
  std::vector<const Type*> types;
  types.reserve(byName_.size());
  for (const auto& [name, type] : byName_) types.push_back(type.get());
  return types;
}

std::vector<Registry::Child> Registry::Children(std::string_view prefix) const {
  // The added dot keeps to whole segments: "Mox" searches from "Mox.", so "Moxie" is no child. An
  // empty prefix matches every name.
  const std::string start = prefix.empty() ? std::string() : std::string(prefix) + ".";
  std::map<std::string, Child, std::less<>> children;
  for (auto it = byName_.lower_bound(start); it != byName_.end(); ++it) {
    std::string_view rest = it->first;
    if (!rest.starts_with(start)) break;
    rest.remove_prefix(start.size());
    const std::size_t dot = rest.find('.');
    const std::string_view segment = rest.substr(0, dot);
    // Names sharing a segment merge: with "A.B" and "A.B.C" under "A", the child B gets both a
    // type and hasChildren.
    Child& child = children[std::string(segment)];
    child.name = segment;
    if (dot == std::string_view::npos) {
      child.type = it->second.get();
    } else {
      child.hasChildren = true;
    }
  }
  std::vector<Child> ordered;
  ordered.reserve(children.size());
  for (auto& [name, child] : children) ordered.push_back(std::move(child));
  return ordered;
}

bool Registry::IsNamespace(std::string_view prefix) const {
  const std::string start = std::string(prefix) + ".";
  // If the first name at or after start does not begin with it, no later one does.
  auto it = byName_.lower_bound(start);
  return it != byName_.end() && it->first.starts_with(start);
}

Type& Registry::Declare(std::string fullName, std::type_index index, TypeKind kind) {
  if (auto found = byName_.find(fullName); found != byName_.end()) {
    Type& existing = *found->second;
    if (existing.index() != index || existing.kind() != kind) {
      throw Error(fullName + " is already registered for another type");
    }
    return existing;
  }
  if (const Type* other = Find(index)) {
    throw Error("cannot register " + fullName + ": the type is already registered as " +
                other->FullName());
  }
  auto type = std::make_unique<Type>(*this, fullName, index, kind);
  // Taken before the pointer moves into the map; the Type itself stays put.
  Type& added = *type;
  byName_.emplace(std::move(fullName), std::move(type));
  byIndex_.emplace(index, &added);
  return added;
}

Type* Registry::Edit(std::type_index index) {
  auto found = byIndex_.find(index);
  return found == byIndex_.end() ? nullptr : found->second;
}

}  // namespace reflect
