#pragma once

#include <string>

#include "platform/engine/component.h"

namespace engine {

// Sorts the renderers of an object tree as one, at its own order. Only stored here.
class SortingGroup final : public Behaviour {
 public:
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }
  const std::string& sortingLayerName() const { return sortingLayerName_; }
  void SetSortingLayerName(std::string name) { sortingLayerName_ = std::move(name); }

 private:
  int sortingOrder_ = 0;
  std::string sortingLayerName_ = "Default";
};

}  // namespace engine
