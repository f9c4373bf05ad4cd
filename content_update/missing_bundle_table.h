#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "content_update/ab_info.h"

namespace Mox::Dravel {

// The bundles still missing, by path, in the order they were added: the background download
// falls back to "the first one", which must not depend on hashing. Main thread only.
class MissingBundleTable {
 public:
  using Entry = std::pair<std::string, ABInfo>;

  bool contains(const std::string& path) const { return index_.contains(path); }
  // Null when the path is not missing.
  const ABInfo* find(const std::string& path) const;
  // The empty ABInfo when the path is not missing.
  ABInfo lookup(const std::string& path) const;
  // A path added again keeps its place and takes the new value.
  void insert(const std::string& path, ABInfo info);
  void erase(const std::string& path);
  void clear();

  bool empty() const { return order_.empty(); }
  std::size_t size() const { return order_.size(); }
  // The earliest added path that is not excluded; null when every path is.
  const std::string* firstPathNotIn(const std::unordered_set<std::string>& excluded) const;
  // A copy, so callers may change the table while they walk it.
  std::vector<Entry> entries() const { return {order_.begin(), order_.end()}; }

 private:
  std::list<Entry> order_;
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace Mox::Dravel
