#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/material.h"
#include "platform/render/render_target.h"

namespace render {

// One recorded command.
struct RenderCommand {
  enum class Kind { BeginSample, EndSample, EnableShaderKeyword, DisableShaderKeyword, Blit };
  Kind kind;
  // The sample's name or the keyword.
  std::string name;
  RenderTargetIdentifier source = {};
  RenderTargetIdentifier destination = {};
  engine::Ref<engine::Material> material = {};
};

// Commands recorded by a pass and carried out when the context executes the buffer. Main thread
// only.
class CommandBuffer {
 public:
  explicit CommandBuffer(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  std::span<const RenderCommand> commands() const { return {commands_.data(), count_}; }
  void Clear() { count_ = 0; }

  void BeginSample(std::string_view name);
  void EndSample(std::string_view name);
  void EnableShaderKeyword(std::string_view keyword);
  void DisableShaderKeyword(std::string_view keyword);
  // A copy of source into destination, through material when one is given.
  void Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& destination,
            engine::Material* material = nullptr);

 private:
  void Add(RenderCommand::Kind kind, std::string_view name, std::string_view call);
  RenderCommand& Next(RenderCommand::Kind kind);

  std::string name_;
  // The first count_ are recorded; the rest keep their storage, so that a pooled buffer records
  // a frame's commands without allocating.
  std::vector<RenderCommand> commands_;
  std::size_t count_ = 0;
};

// Command buffers for reuse: Get takes a released one (or makes one), Release clears it and takes
// it back. Main thread only.
class CommandBufferPool {
 public:
  static CommandBuffer* Get(std::string_view name);
  static void Release(CommandBuffer* buffer);
  // Buffers ever made, and those waiting for reuse.
  static std::size_t createdCount();
  static std::size_t availableCount();
};

}  // namespace render
