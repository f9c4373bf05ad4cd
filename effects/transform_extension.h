#pragma once

#include <string>
#include <string_view>

#include "platform/engine/transform.h"

namespace Vexel {

class TransformExtension {
 public:
  // The names from below rootParent down to transform, joined by splitter; "" for rootParent
  // itself, the whole path from the top when rootParent is not an ancestor (or is none).
  static std::string GetRoute(const engine::Transform& transform,
                              const engine::Transform* rootParent, std::string_view splitter);
};

}  // namespace Vexel
