/*
 * Keeps the pairs in a vector searched from the front, which preserves the order of first
 * insertion.
 */
#include "platform_sdk/module_table.h"

namespace CorvelFramework {

void ModuleTable::Set(const std::string& key, const std::string& className) {
  for (Entry& entry : entries_) {
    if (entry.first == key) {
      entry.second = className;
      return;
    }
  }
  entries_.emplace_back(key, className);
}

// The pointer leads into the vector, so adding a key or clearing the table can invalidate it.
const std::string* ModuleTable::Find(const std::string& key) const {
  for (const Entry& entry : entries_) {
    if (entry.first == key) return &entry.second;
  }
  return nullptr;
}

std::vector<std::string> ModuleTable::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(entries_.size());
  for (const Entry& entry : entries_) keys.push_back(entry.first);
  return keys;
}

}  // namespace CorvelFramework
