#pragma once

#include <memory>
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
  const std::vector<RenderCommand>& commands() const { return commands_; }
  void Clear() { commands_.clear(); }

  void BeginSample(std::string_view name);
  void EndSample(std::string_view name);
  void EnableShaderKeyword(std::string_view keyword);
  void DisableShaderKeyword(std::string_view keyword);
  // A copy of source into destination, through material when one is given.
  void Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& destination,
            engine::Material* material = nullptr);

 private:
  void Add(RenderCommand::Kind kind, std::string_view name, std::string_view call);

  std::string name_;
  std::vector<RenderCommand> commands_;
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
