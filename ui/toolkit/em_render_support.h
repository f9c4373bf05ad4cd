#pragma once

#include <vector>

namespace Loomkit {

// What a render target is told each stage update.
struct UpdateContext {
  int frameCount = 0;
};

// Something outside the display tree that the stage updates each frame with the UI (extra
// meshes drawn among the panels), ordered by its sorting order.
class EMRenderTarget {
 public:
  virtual ~EMRenderTarget() = default;
  virtual int EM_sortingOrder() const = 0;
  virtual void EM_BeforeUpdate() = 0;
  virtual void EM_Update(UpdateContext& context) = 0;
  virtual void EM_Reload() = 0;
};

// The registry of render targets. A target removes itself before it goes away; targets may add
// or remove targets while they are updated (a pass walks a snapshot, skipping removed ones).
// Main thread only.
class EMRenderSupport {
 public:
  static void Add(EMRenderTarget* target);
  static void Remove(EMRenderTarget* target);
  static bool Has(const EMRenderTarget* target);
  static void Reload();
  // Every target's EM_BeforeUpdate, then EM_Update, in sorting order (stable).
  static void Update(UpdateContext& context);

 private:
  static std::vector<EMRenderTarget*>& Targets();
};

}  // namespace Loomkit
