/*
 * Makes materials for live shaders and attaches an observer that turns their later property writes
 * into trace lines.
 */
#include "platform/render/internal_material.h"

#include <string>

#include "platform/engine/engine.h"
#include "platform/render/render_trace.h"

namespace render {
namespace {

// Indexed by the write's kind cast to int, so the order must match PropertyWrite::Kind.
constexpr const char* kWriteCalls[] = {"SetFloat", "SetInt", "SetVector", "SetColor"};

void TraceWrite(const engine::Material& material, const engine::Material::PropertyWrite& write) {
  // Returns before the value is formatted, so writes build no strings while no trace is active.
  if (RenderTrace::active() == nullptr) return;
  using Kind = engine::Material::PropertyWrite::Kind;
  // Float and int writes are read from the x component alone.
  const std::string value = write.kind == Kind::Vector || write.kind == Kind::Color
                                ? RenderTrace::Vector(write.value)
                                : RenderTrace::Number(write.value.x);
  Trace(kWriteCalls[static_cast<int>(write.kind)], material.name(), write.property, value);
}

}  // namespace

engine::Material* CreateEngineMaterial(engine::Shader* shader) {
  if (!engine::Alive(shader)) return nullptr;
  auto* material = engine::Engine::Current().CreateObject<engine::Material>(
      engine::Ref<engine::Shader>(shader), shader->name());
  material->SetHideFlags(engine::HideFlags::HideAndDontSave);
  material->SetWriteObserver(&TraceWrite);
  Trace("CreateEngineMaterial", material->name());
  return material;
}

}  // namespace render
