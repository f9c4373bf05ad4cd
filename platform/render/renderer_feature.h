#pragma once

#include <string>

namespace render {

class ScriptableRenderer;
struct RenderingData;

// A part of a renderer asset that adds passes to cameras. Create runs when the asset is loaded
// and after each change; AddRenderPasses once per camera and frame. Main thread only.
class ScriptableRendererFeature {
 public:
  virtual ~ScriptableRendererFeature() = default;

  const std::string& name() const { return name_; }

  virtual void Create() = 0;
  virtual void AddRenderPasses(ScriptableRenderer& renderer, RenderingData& renderingData) = 0;

 protected:
  explicit ScriptableRendererFeature(std::string name) : name_(std::move(name)) {}

 private:
  std::string name_;
};

}  // namespace render
