#pragma once

#include <string>

#include "platform/engine/object.h"
#include "platform/engine/render_texture.h"

namespace render {

// Names a render target a command reads or writes, with its pixels when it has any: a copy moves
// pixels only between targets that have them.
struct RenderTargetIdentifier {
  // A render texture's target, named after it.
  static RenderTargetIdentifier Of(engine::RenderTexture* texture) {
    return {texture != nullptr ? texture->name() : std::string(), texture};
  }

  std::string name;
  engine::Ref<engine::RenderTexture> texture = {};
  friend bool operator==(const RenderTargetIdentifier&, const RenderTargetIdentifier&) = default;
};

// A named target a pass sets up for itself (a temporary texture) or the camera's own target.
class RenderTargetHandle {
 public:
  static constexpr const char* kCameraTargetName = "CameraTarget";

  // The target the camera finally shows.
  static RenderTargetHandle CameraTarget() {
    RenderTargetHandle handle;
    handle.Init(kCameraTargetName);
    return handle;
  }

  void Init(std::string name) { name_ = std::move(name); }
  const std::string& name() const { return name_; }
  RenderTargetIdentifier Identifier() const { return {name_}; }
  friend bool operator==(const RenderTargetHandle&, const RenderTargetHandle&) = default;

 private:
  std::string name_;
};

}  // namespace render
