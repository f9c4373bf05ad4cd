#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/object.h"

namespace engine {

// A shader, known by name. The process keeps a registry of the shaders the app package provides
// (the player's built-ins, shader assets the catalogue loads); Find answers one object per known
// name. Main thread only.
class Shader final : public Object {
 public:
  struct Description {
    // Whether the device can run it: an unsupported shader is still found.
    bool supported = true;
    // The material properties it declares ("_MainTex", "_Color").
    std::vector<std::string> properties;
  };

  Shader(std::string name, Description description)
      : Object(std::move(name)), description_(std::move(description)) {}

  // Registering a known name again replaces its description for objects found afterwards.
  static void Register(std::string name, Description description);
  // A supported shader without declared properties.
  static void Register(std::string name);
  static bool IsKnown(std::string_view name);
  // The shader of that name, made on its first find in this engine; null for an unknown name.
  static Shader* Find(std::string_view name);
  // Forgets every registered shader and every global keyword.
  static void Reset();

  // Keywords switched for every shader at once (a pass's command buffer switches them).
  static void EnableKeyword(std::string_view keyword);
  static void DisableKeyword(std::string_view keyword);
  static bool IsKeywordEnabled(std::string_view keyword);

  bool isSupported() const { return description_.supported; }
  bool HasProperty(std::string_view property) const;

 private:
  Description description_;
};

}  // namespace engine
