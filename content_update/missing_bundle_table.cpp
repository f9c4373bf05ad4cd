/*
 * Keeps the entries in a list and, beside it, a hash index from path to list position, so finding
 * or erasing a path needs no walk and the order of adding survives. The two change together: one
 * list node and one index entry per path.
 */
#include "content_update/missing_bundle_table.h"

namespace Mox::Dravel {

const ABInfo* MissingBundleTable::find(const std::string& path) const {
  const auto found = index_.find(path);
  return found == index_.end() ? nullptr : &found->second->second;
}

ABInfo MissingBundleTable::lookup(const std::string& path) const {
  const ABInfo* info = find(path);
  return info == nullptr ? ABInfo{} : *info;
}

const std::string* MissingBundleTable::firstPathNotIn(
    const std::unordered_set<std::string>& excluded) const {
  for (const Entry& entry : order_) {
    if (!excluded.contains(entry.first)) return &entry.first;
  }
  return nullptr;
}

void MissingBundleTable::insert(const std::string& path, ABInfo info) {
  if (const auto found = index_.find(path); found != index_.end()) {
    found->second->second = std::move(info);
    return;
  }
  // The node must exist before the index can store its iterator.
  order_.emplace_back(path, std::move(info));
  index_.emplace(path, std::prev(order_.end()));
}

void MissingBundleTable::erase(const std::string& path) {
  const auto found = index_.find(path);
  if (found == index_.end()) return;
  // The index entry holds the list iterator, so it goes last.
  order_.erase(found->second);
  index_.erase(found);
}

void MissingBundleTable::clear() {
  order_.clear();
  index_.clear();
}

}  // namespace Mox::Dravel
