/*
 * Describes the drawing, particle, animation and curve types to the reflection registry, so that
 * scripts can create them and use their members by name. Each chain of calls names a type, its
 * base, its constructors, and the members that can be reached. Member pointers serve where the C++
 * signature fits as it is, and lambdas where a parameter type, an overload or a default argument
 * has to be spelled out. Base types are registered before the types that name them, and some
 * properties are marked as serialized too.
 */
#include "platform/engine/effect_types.h"

#include "platform/engine/animation_curve.h"
#include "platform/engine/animator.h"
#include "platform/engine/animator_override_controller.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/material_property_block.h"
#include "platform/engine/mesh.h"
#include "platform/engine/mesh_filter.h"
#include "platform/engine/particle_system.h"
#include "platform/engine/renderer.h"
#include "platform/engine/sorting_group.h"
#include "platform/reflect/class_builder.h"

namespace engine {
namespace {

void RegisterRenderers(reflect::Registry& registry) {
  // The block has no base and can be constructed by name. The lambdas fix each accessor's
  // signature as seen by the registry: an owned string for the property name, then one value type
  // per Get and Set pair.
  reflect::Class<MaterialPropertyBlock>("engine.MaterialPropertyBlock", registry)
      .Constructor<>()
      .Method("GetFloat",
              [](const MaterialPropertyBlock& b, std::string p) { return b.GetFloat(p); })
      .Method("SetFloat",
              [](MaterialPropertyBlock& b, std::string p, float v) { b.SetFloat(p, v); })
      .Method("GetInt", [](const MaterialPropertyBlock& b, std::string p) { return b.GetInt(p); })
      .Method("SetInt", [](MaterialPropertyBlock& b, std::string p, int v) { b.SetInt(p, v); })
      .Method("GetVector",
              [](const MaterialPropertyBlock& b, std::string p) { return b.GetVector(p); })
      .Method("SetVector",
              [](MaterialPropertyBlock& b, std::string p, Vector4 v) { b.SetVector(p, v); })
      .Method("GetColor",
              [](const MaterialPropertyBlock& b, std::string p) { return b.GetColor(p); })
      .Method("SetColor",
              [](MaterialPropertyBlock& b, std::string p, Color v) { b.SetColor(p, v); })
      .Method("GetTexture",
              [](const MaterialPropertyBlock& b, std::string p) { return b.GetTexture(p); })
      .Method("SetTexture",
              [](MaterialPropertyBlock& b, std::string p, Texture2D* t) { b.SetTexture(p, t); })
      .Method("HasProperty",
              [](const MaterialPropertyBlock& b, std::string p) { return b.HasProperty(p); })
      .Property("isEmpty", &MaterialPropertyBlock::isEmpty)
      .Method("Clear", &MaterialPropertyBlock::Clear);
  // Serialized repeats the name of a property declared above it, so renaming one means renaming
  // both. Only sharedMaterial and sortingOrder are marked; material can be read and written by
  // name but is not serialized.
  reflect::Class<Renderer>("engine.Renderer", registry)
      .Base<Component>()
      .Constructor<>()
      .Property("sharedMaterial", &Renderer::sharedMaterial, &Renderer::SetSharedMaterial)
      .Serialized("sharedMaterial")
      .Property(
          "material", [](Renderer& r) { return r.material(); },
          [](Renderer& r, Material* m) { r.SetMaterial(m); })
      .Property("sortingOrder", &Renderer::sortingOrder, &Renderer::SetSortingOrder)
      .Serialized("sortingOrder")
      .Method("HasPropertyBlock", &Renderer::HasPropertyBlock)
      .Method("GetPropertyBlock", &Renderer::GetPropertyBlock)
      .Method("SetPropertyBlock", &Renderer::SetPropertyBlock);
  // Adds no members of its own: what scripts can reach on it comes from Renderer, which is why
  // Renderer is registered first.
  reflect::Class<MeshRenderer>("engine.MeshRenderer", registry).Base<Renderer>().Constructor<>();
  // No constructor is listed, unlike for the components here. The setters take a complete vector,
  // so a script changes the mesh by assigning a whole array.
  reflect::Class<Mesh>("engine.Mesh", registry)
      .Base<Object>()
      .Property("vertices", &Mesh::vertices,
                [](Mesh& m, std::vector<Vector3> v) { m.SetVertices(v); })
      .Property("uv", &Mesh::uv, [](Mesh& m, std::vector<Vector2> v) { m.SetUV(v); })
      .Property("triangles", &Mesh::triangles,
                [](Mesh& m, std::vector<int> v) { m.SetTriangles(v); });
  // The same split as for the renderer's materials: sharedMesh is serialized, while mesh goes
  // through the filter's own accessors and is not.
  reflect::Class<MeshFilter>("engine.MeshFilter", registry)
      .Base<Component>()
      .Constructor<>()
      .Property("sharedMesh", &MeshFilter::sharedMesh, &MeshFilter::SetSharedMesh)
      .Serialized("sharedMesh")
      .Property(
          "mesh", [](MeshFilter& f) { return f.mesh(); },
          [](MeshFilter& f, Mesh* m) { f.SetMesh(m); });
  reflect::Class<ParticleSystemRenderer>("engine.ParticleSystemRenderer", registry)
      .Base<Renderer>()
      .Constructor<>();
  // Based on Behaviour and not on Component as the renderers are, so it has an enabled state. Both
  // of its properties are serialized.
  reflect::Class<SortingGroup>("engine.SortingGroup", registry)
      .Base<Behaviour>()
      .Constructor<>()
      .Property("sortingOrder", &SortingGroup::sortingOrder, &SortingGroup::SetSortingOrder)
      .Serialized("sortingOrder")
      .Property("sortingLayerName", &SortingGroup::sortingLayerName,
                &SortingGroup::SetSortingLayerName)
      .Serialized("sortingLayerName");
}

void RegisterParticles(reflect::Registry& registry) {
  // A member pointer carries no default arguments, so each shorter call form is registered as an
  // overload of its own. Simulate with only a time, for example, reaches the one-argument lambda
  // and leaves the other parameters to the C++ defaults. A default changed in the class therefore
  // reaches scripts too, but a new parameter needs a new overload here. Both loop and startColor
  // can also be reached as fields of MainModule.
  reflect::Class<ParticleSystem>("engine.ParticleSystem", registry)
      .Base<Behaviour>()
      .Constructor<>()
      .Field("main", &ParticleSystem::main)
      .Method("Play", &ParticleSystem::Play)
      .Method("Play", [](ParticleSystem& p) { p.Play(); })
      .Method("Stop", [](ParticleSystem& p) { p.Stop(); })
      .Method("Stop", [](ParticleSystem& p, bool children) { p.Stop(children); })
      .Method("Stop",
              [](ParticleSystem& p, bool children, int behavior) {
                // The enum crosses the registry as a plain int, so callers pass the number of an
                // enumerator.
                p.Stop(children, static_cast<ParticleSystemStopBehavior>(behavior));
              })
      .Method("Clear", &ParticleSystem::Clear)
      .Method("Clear", [](ParticleSystem& p) { p.Clear(); })
      .Method("Simulate", &ParticleSystem::Simulate)
      .Method("Simulate", [](ParticleSystem& p, float t) { p.Simulate(t); })
      .Method("Simulate",
              [](ParticleSystem& p, float t, bool children) { p.Simulate(t, children); })
      .Method("Simulate", [](ParticleSystem& p, float t, bool children,
                             bool restart) { p.Simulate(t, children, restart); })
      .Property("isPlaying", &ParticleSystem::isPlaying)
      .Property("isEmitting", &ParticleSystem::isEmitting)
      .Property("particleCount", &ParticleSystem::particleCount)
      .Property("loop", &ParticleSystem::loop, &ParticleSystem::SetLoop)
      .Property("playOnAwake", &ParticleSystem::playOnAwake, &ParticleSystem::SetPlayOnAwake)
      .Serialized("playOnAwake")
      .Property("duration", &ParticleSystem::duration, &ParticleSystem::SetDuration)
      .Serialized("duration")
      .Property("emissionRate", &ParticleSystem::emissionRate, &ParticleSystem::SetEmissionRate)
      .Serialized("emissionRate")
      .Property("startColor", &ParticleSystem::startColor, &ParticleSystem::SetStartColor)
      .Property("randomSeed", &ParticleSystem::randomSeed, &ParticleSystem::SetRandomSeed)
      .Serialized("randomSeed")
      .Property("useAutoRandomSeed", &ParticleSystem::useAutoRandomSeed,
                &ParticleSystem::SetUseAutoRandomSeed)
      .Serialized("useAutoRandomSeed")
      .Property("subEmittersCount", &ParticleSystem::subEmittersCount)
      .Method("AddSubEmitter", &ParticleSystem::AddSubEmitter)
      .Method("RemoveSubEmitter", &ParticleSystem::RemoveSubEmitter)
      .Method("GetSubEmitterSystem", &ParticleSystem::GetSubEmitterSystem)
      .Property("renderer", &ParticleSystem::renderer);
  // DeclaredIn ties the nested type to ParticleSystem, in line with its dotted name.
  reflect::Class<ParticleSystem::MainModule>("engine.ParticleSystem.MainModule", registry)
      .DeclaredIn<ParticleSystem>()
      .Constructor<>()
      .Field("loop", &ParticleSystem::MainModule::loop)
      .Field("startColor", &ParticleSystem::MainModule::startColor);
  // A plain value without a base: scripts construct one, fill in its fields and hand it to the
  // clip's AddEvent.
  reflect::Class<AnimationEvent>("engine.AnimationEvent", registry)
      .Constructor<>()
      .Field("time", &AnimationEvent::time)
      .Field("functionName", &AnimationEvent::functionName)
      .Field("stringParameter", &AnimationEvent::stringParameter);
  // The events property has no setter, so AddEvent is the registered way to extend the list. The
  // event arrives by value and is moved into the call.
  reflect::Class<AnimationClip>("engine.AnimationClip", registry)
      .Base<Object>()
      .Property("length", &AnimationClip::length)
      .Property("events", &AnimationClip::events)
      .Method("AddEvent", [](AnimationClip& c, AnimationEvent e) { c.AddEvent(std::move(e)); });
  // Read only by name: neither a constructor nor a setter is listed.
  reflect::Class<AnimatorController>("engine.AnimatorController", registry)
      .Base<Object>()
      .Property("animationClips", &AnimatorController::animationClips);
  // The controller can be swapped by name, while currentState has no setter; Play is the
  // registered way to ask for a state.
  reflect::Class<Animator>("engine.Animator", registry)
      .Base<Behaviour>()
      .Constructor<>()
      .Method("Play", &Animator::Play)
      .Property("currentState", &Animator::currentState)
      .Property("runtimeAnimatorController", &Animator::runtimeAnimatorController,
                &Animator::SetRuntimeAnimatorController);
  // Registered directly under Object, so the registry does not present it as an
  // AnimatorController, although both offer animationClips.
  reflect::Class<AnimatorOverrideController>("engine.AnimatorOverrideController", registry)
      .Base<Object>()
      .Property("runtimeAnimatorController", &AnimatorOverrideController::runtimeAnimatorController,
                &AnimatorOverrideController::SetRuntimeAnimatorController)
      .Method("GetClip", &AnimatorOverrideController::GetClip)
      .Method("SetClip", &AnimatorOverrideController::SetClip)
      .Property("animationClips", &AnimatorOverrideController::animationClips);
}

void RegisterCurves(reflect::Registry& registry) {
  // The constructors differ in their argument count: none, two floats or four floats.
  reflect::Class<Keyframe>("engine.Keyframe", registry)
      .Constructor<>()
      .Constructor<float, float>()
      .Constructor<float, float, float, float>()
      .Field("time", &Keyframe::time)
      .Field("value", &Keyframe::value)
      .Field("inTangent", &Keyframe::inTangent)
      .Field("outTangent", &Keyframe::outTangent);
  // Keys can be added one by one with AddKey or replaced together through the keys property;
  // length has no setter.
  reflect::Class<AnimationCurve>("engine.AnimationCurve", registry)
      .Constructor<>()
      .Method("Evaluate", &AnimationCurve::Evaluate)
      .Method("AddKey", &AnimationCurve::AddKey)
      .Property("keys", &AnimationCurve::keys, &AnimationCurve::SetKeys)
      .Property("length", &AnimationCurve::length);
}

}  // namespace

// Renderers go first, so ParticleSystemRenderer is already known when ParticleSystem is registered
// with its renderer property.
void RegisterEffectTypes(reflect::Registry& registry) {
  RegisterRenderers(registry);
  RegisterParticles(registry);
  RegisterCurves(registry);
}

}  // namespace engine
