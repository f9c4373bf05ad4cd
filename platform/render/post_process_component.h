#pragma once

namespace render {

// What a volume effect tells the pipeline's post-processing about itself.
class IPostProcessComponent {
 public:
  virtual ~IPostProcessComponent() = default;
  // Whether the effect has anything to do this frame.
  virtual bool IsActive() const = 0;
  // Whether it can run on tile-based renderers without a full-screen resolve.
  virtual bool IsTileCompatible() const = 0;
};

}  // namespace render
