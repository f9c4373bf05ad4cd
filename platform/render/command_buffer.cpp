/*
 * Records render commands into reusable slots and lends buffers from a pool shared by the whole
 * process. A recording method traces its call, takes a slot from Next and fills it. The pool owns
 * its buffers in one list and points to the idle ones in another, which Get takes from and Release
 * adds to.
 */
#include "platform/render/command_buffer.h"

#include <algorithm>

#include "platform/render/render_trace.h"

namespace render {
namespace {

struct Pool {
  // The list never shrinks, and growing it moves the pointers but not the buffers, so the raw
  // pointers held by callers and by the idle list stay valid.
  std::vector<std::unique_ptr<CommandBuffer>> created;
  std::vector<CommandBuffer*> available;
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

}  // namespace

RenderCommand& CommandBuffer::Next(RenderCommand::Kind kind) {
  // Clear only resets count_, so commands_ may be longer than it. With three slots stored and
  // count_ at 1, the next command reuses slot 1; the vector grows only once count_ reaches 3.
  if (count_ == commands_.size()) commands_.push_back({kind, {}});
  RenderCommand& command = commands_[count_++];
  command.kind = kind;
  return command;
}

void CommandBuffer::Add(RenderCommand::Kind kind, std::string_view name, std::string_view call) {
  Trace(call, name);
  // The slot may still hold an earlier command, so each field is overwritten, or an old texture or
  // material would stay referenced. Using assign and clear on the strings lets them keep their
  // storage.
  RenderCommand& command = Next(kind);
  command.name.assign(name);
  command.source.name.clear();
  command.source.texture = nullptr;
  command.destination.name.clear();
  command.destination.texture = nullptr;
  command.material = nullptr;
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
  RenderCommand& command = Next(RenderCommand::Kind::Blit);
  command.name.clear();
  command.source = source;
  command.destination = destination;
  command.material = material;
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
  // A pooled buffer keeps its last name; comparing first avoids building a string when the name is
  // the same.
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
  // Clearing on release means that Get hands out an empty buffer without clearing it again.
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
