#pragma once

#include <functional>
#include <string>

#include "platform/engine/shader.h"

namespace Loomkit {

// The toolkit's shader lookup hook: the host points it at the engine's find-by-name. Main
// thread only.
class ShaderConfig {
 public:
  using GetFunction = std::function<engine::Shader*(const std::string& name)>;

  static inline GetFunction Get;
};

}  // namespace Loomkit
