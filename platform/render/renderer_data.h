#pragma once

#include <memory>
#include <vector>

#include "platform/engine/object.h"
#include "platform/render/renderer_feature.h"

namespace render {

// The renderer asset: its features, in the order the renderer runs them. Adding a feature or
// SetDirty counts as a change, after which the pipeline creates every feature again before the
// next frame. Main thread only.
class RendererData final : public engine::Object {
 public:
  explicit RendererData(std::string name = {}) : Object(std::move(name)) {}

  const std::vector<std::shared_ptr<ScriptableRendererFeature>>& rendererFeatures() const {
    return features_;
  }
  void AddFeature(std::shared_ptr<ScriptableRendererFeature> feature) {
    features_.push_back(std::move(feature));
    SetDirty();
  }
  void SetDirty() { ++changeCount_; }
  // Rises with every change.
  int changeCount() const { return changeCount_; }

 private:
  std::vector<std::shared_ptr<ScriptableRendererFeature>> features_;
  int changeCount_ = 1;
};

}  // namespace render
