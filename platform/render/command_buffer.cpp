#include "platform/render/command_buffer.h"

#include <algorithm>

#include "platform/render/render_trace.h"

namespace render {
namespace {

struct Pool {
  std::vector<std::unique_ptr<CommandBuffer>> created;
  std::vector<CommandBuffer*> available;
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

}  // namespace

void CommandBuffer::Add(RenderCommand::Kind kind, std::string_view name, std::string_view call) {
  Trace(call, name);
  commands_.push_back({kind, std::string(name)});
}

void CommandBuffer::BeginSample(std::string_view name) {
  Add(RenderCommand::Kind::BeginSample, name, "BeginSample");
}

void CommandBuffer::EndSample(std::string_view name) {
  Add(RenderCommand::Kind::EndSample, name, "EndSample");
}

void CommandBuffer::EnableShaderKeyword(std::string_view keyword) {
  Add(RenderCommand::Kind::EnableShaderKeyword, keyword, "EnableShaderKeyword");
}

void CommandBuffer::DisableShaderKeyword(std::string_view keyword) {
  Add(RenderCommand::Kind::DisableShaderKeyword, keyword, "DisableShaderKeyword");
}

void CommandBuffer::Blit(const RenderTargetIdentifier& source,
                         const RenderTargetIdentifier& destination, engine::Material* material) {
  Trace("Blit", source.name, destination.name, material ? material->name() : std::string("-"));
  commands_.push_back({RenderCommand::Kind::Blit, {}, source, destination, material});
}

CommandBuffer* CommandBufferPool::Get(std::string_view name) {
  Pool& pool = ThePool();
  Trace("GetCommandBuffer", name);
  if (pool.available.empty()) {
    pool.created.push_back(std::make_unique<CommandBuffer>(std::string(name)));
    return pool.created.back().get();
  }
  CommandBuffer* buffer = pool.available.back();
  pool.available.pop_back();
  if (buffer->name() != name) buffer->SetName(std::string(name));
  return buffer;
}

void CommandBufferPool::Release(CommandBuffer* buffer) {
  Pool& pool = ThePool();
  // Only the pool's own buffers, and each once: a buffer handed out twice would be shared.
  const bool ours = std::any_of(pool.created.begin(), pool.created.end(),
                                [buffer](const auto& made) { return made.get() == buffer; });
  if (!ours ||
      std::find(pool.available.begin(), pool.available.end(), buffer) != pool.available.end()) {
    return;
  }
  Trace("ReleaseCommandBuffer", buffer->name());
  buffer->Clear();
  pool.available.push_back(buffer);
}

std::size_t CommandBufferPool::createdCount() {
  return ThePool().created.size();
}

std::size_t CommandBufferPool::availableCount() {
  return ThePool().available.size();
}

}  // namespace render
