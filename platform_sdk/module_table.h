#pragma once

#include <string>
#include <utility>
#include <vector>

namespace CorvelFramework {

// Module key to module class name, in insertion order (the start order). Setting a key again
// keeps its place. Main thread only.
class ModuleTable {
 public:
  using Entry = std::pair<std::string, std::string>;

  void Set(const std::string& key, const std::string& className);
  // The class name under `key`, or null.
  const std::string* Find(const std::string& key) const;
  bool Contains(const std::string& key) const { return Find(key) != nullptr; }
  std::vector<std::string> Keys() const;
  const std::vector<Entry>& entries() const { return entries_; }
  void Clear() { entries_.clear(); }

 private:
  std::vector<Entry> entries_;
};

}  // namespace CorvelFramework
