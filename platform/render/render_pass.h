#pragma once

#include <string>

namespace render {

class ScriptableRenderContext;
struct RenderingData;

// Points in a camera's frame at which passes run; passes run in ascending order of their event.
namespace RenderPassEvent {
constexpr int BeforeRendering = 0;
constexpr int AfterRenderingTransparents = 500;
constexpr int AfterRendering = 1000;
}  // namespace RenderPassEvent

// One step of a camera's frame that a renderer feature enqueues. Main thread only.
class ScriptableRenderPass {
 public:
  virtual ~ScriptableRenderPass() = default;

  // The name the trace shows.
  const std::string& passName() const { return passName_; }
  int renderPassEvent = RenderPassEvent::AfterRenderingTransparents;

  virtual void Execute(ScriptableRenderContext& context, RenderingData& renderingData) = 0;

 protected:
  explicit ScriptableRenderPass(std::string passName) : passName_(std::move(passName)) {}

 private:
  std::string passName_;
};

}  // namespace render
