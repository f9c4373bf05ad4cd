/*
 * Replays a buffer's commands in the order they were recorded, acting on the engine's shader
 * keywords and on texture pixels.
 */
#include "platform/render/render_context.h"

#include "platform/engine/graphics.h"
#include "platform/engine/shader.h"
#include "platform/render/render_trace.h"

namespace render {

void ScriptableRenderContext::ExecuteCommandBuffer(const CommandBuffer& buffer) {
  Trace("ExecuteCommandBuffer", buffer.name(), std::to_string(buffer.commands().size()));
  ++executedCount_;
  for (const RenderCommand& command : buffer.commands()) {
    if (command.kind == RenderCommand::Kind::EnableShaderKeyword) {
      // The switch outlasts the buffer: nothing here restores the keyword afterwards.
      engine::Shader::EnableKeyword(command.name);
    } else if (command.kind == RenderCommand::Kind::DisableShaderKeyword) {
      engine::Shader::DisableKeyword(command.name);
    } else if (command.kind == RenderCommand::Kind::Blit) {
      engine::RenderTexture* source = command.source.texture.get();
      engine::RenderTexture* destination = command.destination.texture.get();
      // A target may be just a name, or its texture may be gone; the copy is then skipped without
      // an error.
      if (source != nullptr && destination != nullptr) {
        engine::Graphics::Blit(*source, *destination);
      }
    }
  }
}

}  // namespace render
