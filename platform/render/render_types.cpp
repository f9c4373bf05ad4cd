/*
 * Describes volume parameters, components, profiles, volumes and camera data to a reflection
 * registry, and registers the built-in effects. Two templates give every parameter kind the same
 * value accessors, and clamped kinds add their bounds. VolumeParameter and VolumeComponent are
 * registered ahead of the classes here that name them as base. Values written by scripts pass
 * through each kind's own setter, so a clamped kind stays in range.
 */
#include "platform/render/render_types.h"

#include "platform/engine/engine.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/game_object.h"
#include "platform/reflect/class_builder.h"
#include "platform/render/additional_camera_data.h"
#include "platform/render/builtin_effects.h"
#include "platform/render/volume.h"
#include "platform/render/volume_profile.h"

namespace render {
namespace {

// The value accessors of one parameter kind: reads, writes through the kind's setter, and
// Override (flag and value).
template <class P>
reflect::Class<P> RegisterParameter(const char* fullName, reflect::Registry& registry) {
  using V = typename P::ValueType;
  // SetValue is virtual, so writing 5 to a ClampedFloatParameter with bounds 0 and 1 stores 1.
  // Writing "value" leaves the override flag as it was, and the blend skips a parameter whose flag
  // is off; "Override" turns the flag on as well.
  reflect::Class<P> builder(fullName, registry);
  builder.template Base<VolumeParameter>()
      .Property(
          "value", [](const P& parameter) { return parameter.value(); },
          [](P& parameter, V value) { parameter.SetValue(value); })
      .Method("Override", [](P& parameter, V value) { parameter.Override(value); });
  return builder;
}

// A clamped kind also shows its bounds.
template <class P>
void RegisterClampedParameter(const char* fullName, reflect::Registry& registry) {
  // The bounds get readers only, since they are const members fixed at construction.
  RegisterParameter<P>(fullName, registry)
      .Property("min", [](const P& parameter) { return parameter.min; })
      .Property("max", [](const P& parameter) { return parameter.max; });
}

}  // namespace

void RegisterRenderTypes(reflect::Registry& registry) {
  // VolumeParameter is the first type registered below, so finding it means this registry was
  // already filled. The check is per registry: a second registry still gets the full set of types.
  if (registry.Find<VolumeParameter>() != nullptr) return;
  engine::RegisterEngineTypes(registry);
  RegisterBuiltinEffects();
  reflect::Class<VolumeParameter>("render.VolumeParameter", registry)
      .Property("overrideState", &VolumeParameter::overrideState,
                &VolumeParameter::SetOverrideState);
  RegisterParameter<FloatParameter>("render.FloatParameter", registry);
  RegisterClampedParameter<ClampedFloatParameter>("render.ClampedFloatParameter", registry);
  // This kind has no upper bound, so it adds "min" by itself instead of going through
  // RegisterClampedParameter.
  RegisterParameter<MinFloatParameter>("render.MinFloatParameter", registry)
      .Property("min", [](const MinFloatParameter& parameter) { return parameter.min; });
  RegisterClampedParameter<ClampedIntParameter>("render.ClampedIntParameter", registry);
  RegisterParameter<Vector2Parameter>("render.Vector2Parameter", registry);
  RegisterParameter<ColorParameter>("render.ColorParameter", registry);

  reflect::Class<VolumeComponent>("render.VolumeComponent", registry)
      .Field("active", &VolumeComponent::active);
  reflect::Class<Bloom>("render.Bloom", registry)
      .Base<VolumeComponent>()
      .Field("skipIterations", &Bloom::skipIterations)
      .Field("intensity", &Bloom::intensity)
      .Field("scatter", &Bloom::scatter);
  reflect::Class<ColorAdjustments>("render.ColorAdjustments", registry)
      .Base<VolumeComponent>()
      .Field("postExposure", &ColorAdjustments::postExposure)
      .Field("contrast", &ColorAdjustments::contrast);

  // "components" has no setter: a script grows the list through "Add", which keeps one component
  // per type.
  reflect::Class<VolumeProfile>("render.VolumeProfile", registry)
      .Base<engine::Object>()
      .StaticMethod("Create",
                    [] { return engine::Engine::Current().CreateObject<VolumeProfile>(); })
      .Property("components", &VolumeProfile::components)
      // By the registered name of a volume component type ("render.Bloom"); nil for another.
      .Method("Add", [&registry](VolumeProfile& profile, std::string typeName, bool overrides) {
        // The registry is captured by reference, so it must outlive the registered method.
        const reflect::Type* type = registry.Find(typeName);
        // Null has two causes: a name the registry doesn't know, or a known type that
        // VolumeComponentTypes doesn't list, such as "render.Volume". A type the profile already
        // holds gives back the held component, and the overrides argument is then ignored.
        return type != nullptr ? profile.Add(type->index(), overrides) : nullptr;
      });
  // Scripts have no generic way to add a component: a volume is added through its type.
  reflect::Class<Volume>("render.Volume", registry)
      .Base<engine::Behaviour>()
      .StaticMethod("Add",
                    [](engine::GameObject* object) -> Volume* {
                      return object != nullptr ? object->AddComponent<Volume>() : nullptr;
                    })
      .Property("profile", &Volume::profile, &Volume::SetProfile)
      .Property("isGlobal", &Volume::isGlobal, &Volume::SetIsGlobal)
      .Property("weight", &Volume::weight, &Volume::SetWeight)
      .Property("priority", &Volume::priority, &Volume::SetPriority);

  reflect::Enum<CameraRenderType>("render.CameraRenderType", registry)
      .Value("Base", CameraRenderType::Base)
      .Value("Overlay", CameraRenderType::Overlay);
  // "cameraStack" can be read but not assigned, unlike the other two properties.
  reflect::Class<AdditionalCameraData>("render.AdditionalCameraData", registry)
      .Base<engine::Component>()
      .Property("renderType", &AdditionalCameraData::renderType,
                &AdditionalCameraData::SetRenderType)
      .Property("cameraStack", &AdditionalCameraData::cameraStack)
      .Property("renderPostProcessing", &AdditionalCameraData::renderPostProcessing,
                &AdditionalCameraData::SetRenderPostProcessing);
}

}  // namespace render
