/*
 * Describes the engine's types to a reflection registry under names starting with "engine.", so
 * that code holding only a name can build values, read and write members and call methods.
 * RegisterEngineTypes is the entry point: it registers plain value types, then objects and
 * components, then the UI graphic types. Value types carry constructors, while object types have
 * none and are linked to their parents through Base. Members given a getter but no setter can only
 * be read.
 */
#include "platform/engine/engine_types.h"

#include "platform/engine/camera.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/physics.h"
#include "platform/engine/text_asset.h"
#include "platform/engine/transform.h"
#include "platform/engine/ui_graphic_types.h"

namespace engine {
namespace {

// Plain data that can be built and filled field by field. Types with a default constructor only,
// such as Bounds and Ray, are made first and then given their fields.
void RegisterValueTypes(reflect::Registry& registry) {
  reflect::Class<Vector2>("engine.Vector2", registry)
      .Constructor<>()
      .Constructor<float, float>()
      .Field("x", &Vector2::x)
      .Field("y", &Vector2::y);
  // Magnitude is computed from the fields, so it has a getter and no setter.
  reflect::Class<Vector3>("engine.Vector3", registry)
      .Constructor<>()
      .Constructor<float, float, float>()
      .Field("x", &Vector3::x)
      .Field("y", &Vector3::y)
      .Field("z", &Vector3::z)
      .Property("magnitude", &Vector3::magnitude);
  reflect::Class<Vector4>("engine.Vector4", registry)
      .Constructor<>()
      .Constructor<float, float, float, float>()
      .Field("x", &Vector4::x)
      .Field("y", &Vector4::y)
      .Field("z", &Vector4::z)
      .Field("w", &Vector4::w);
  reflect::Class<Quaternion>("engine.Quaternion", registry)
      .Constructor<>()
      .Constructor<float, float, float, float>()
      .Field("x", &Quaternion::x)
      .Field("y", &Quaternion::y)
      .Field("z", &Quaternion::z)
      .Field("w", &Quaternion::w)
      .Property("eulerAngles", &Quaternion::eulerAngles)
      .StaticMethod("Euler", [](float x, float y, float z) {
        // The C++ function takes one vector of angles in degrees; the registered form takes three
        // numbers and packs them, so a caller need not build a Vector3 first.
        return Quaternion::Euler({x, y, z});
      });
  reflect::Class<Color>("engine.Color", registry)
      .Constructor<>()
      .Constructor<float, float, float, float>()
      .Field("r", &Color::r)
      .Field("g", &Color::g)
      .Field("b", &Color::b)
      .Field("a", &Color::a);
  reflect::Class<Rect>("engine.Rect", registry)
      .Constructor<>()
      .Constructor<float, float, float, float>()
      .Field("x", &Rect::x)
      .Field("y", &Rect::y)
      .Field("width", &Rect::width)
      .Field("height", &Rect::height);
  reflect::Class<Bounds>("engine.Bounds", registry)
      .Constructor<>()
      .Field("center", &Bounds::center)
      .Field("extents", &Bounds::extents);
  reflect::Class<Ray>("engine.Ray", registry)
      .Constructor<>()
      .Field("origin", &Ray::origin)
      .Field("direction", &Ray::direction);
  // Has no default constructor, unlike the other value types: a plane has to be made from two
  // vectors.
  reflect::Class<Plane>("engine.Plane", registry)
      .Constructor<Vector3, Vector3>()
      .Field("normal", &Plane::normal)
      .Field("distance", &Plane::distance);
}

// Registers each base before the types that name it. Liveness is asked through destroyed() and not
// through the pointer, because a destroyed object's memory is released only later, at the end of a
// frame. Where C++ offers a default argument or another parameter type, a lambda stands in for the
// member pointer.
void RegisterObjectTypes(reflect::Registry& registry) {
  // Engine objects are made by the engine, never by a registry constructor.
  reflect::Class<Object>("engine.Object", registry)
      .Property(
          "name", [](const Object& o) { return o.name(); },
          [](Object& o, std::string name) { o.SetName(std::move(name)); })
      .Property("hideFlags", &Object::hideFlags, &Object::SetHideFlags)
      .Method("GetInstanceID", &Object::GetInstanceID)
      .Alive([](const Object& o) { return !o.destroyed(); });
  reflect::Class<TextAsset>("engine.TextAsset", registry)
      .Base<Object>()
      .Property("text", &TextAsset::text);
  // activeSelf is read-only here and changes through SetActive. SendMessage is registered twice
  // under one name, once without and once with a string argument. GetComponent holds the registry
  // by reference, so the registry must outlive the registered method.
  reflect::Class<GameObject>("engine.GameObject", registry)
      .Base<Object>()
      .StaticMethod("Create", [](std::string name) { return GameObject::Create(std::move(name)); })
      .StaticMethod("Find", [](std::string name) { return GameObject::Find(name); })
      .Property("transform", &GameObject::transform)
      .Property("layer", &GameObject::layer, &GameObject::SetLayer)
      .Property("activeSelf", &GameObject::activeSelf)
      .Property("activeInHierarchy", &GameObject::activeInHierarchy)
      .Method("SetActive", &GameObject::SetActive)
      .Method("SendMessage", [](GameObject& o, std::string method) { o.SendMessage(method); })
      .Method("SendMessage", [](GameObject& o, std::string method,
                                std::string argument) { o.SendMessage(method, argument); })
      // By a registered type's full name: the first live component of that type or one derived
      // from it, else nil.
      .Method("GetComponent", [&registry](const GameObject& o, std::string typeName) {
        const reflect::Type* wanted = registry.Find(typeName);
        // An unknown type name gives an empty value, the same answer as an object without such a
        // component, so a caller cannot tell a misspelt name from a missing component.
        if (wanted == nullptr) return reflect::Value();
        for (const auto& component : o.components()) {
          // A destroyed component can still be in the list, so it is passed over and the search
          // goes on to a later match.
          if (component->destroyed()) continue;
          // Looks up the component's runtime type, not the static Component. If none is found the
          // component is skipped, even when its class derives from the wanted one.
          const reflect::Type* type = registry.FindDynamic(*component);
          // Asking for "engine.Behaviour" on an object with a transform and a camera passes over
          // the transform, which is only a Component, and returns the camera. Asking for
          // "engine.Component" returns whichever live registered one comes first.
          if (type != nullptr && type->IsA(*wanted)) {
            return reflect::ToValueIn(component.get(), registry);
          }
        }
        return reflect::Value();
      });
  reflect::Class<Component>("engine.Component", registry)
      .Base<Object>()
      .Property("gameObject", &Component::gameObject)
      .Property("transform", &Component::transform);
  reflect::Class<Behaviour>("engine.Behaviour", registry)
      .Base<Component>()
      .Property("enabled", &Behaviour::enabled, &Behaviour::SetEnabled)
      .Property("isActiveAndEnabled", &Behaviour::isActiveAndEnabled);
  // SetParent needs two entries because a member pointer carries no default arguments: the lambda
  // lets C++ fill in the second parameter, and the other entry takes it from the caller. The
  // parent property is read-only, so a change of parent goes through these methods, and lossyScale
  // has no setter either.
  reflect::Class<Transform>("engine.Transform", registry)
      .Base<Component>()
      .Property("parent", &Transform::parent)
      .Method("SetParent", [](Transform& t, Transform* parent) { t.SetParent(parent); })
      .Method("SetParent", &Transform::SetParent)
      .Property("childCount", &Transform::childCount)
      .Method("GetChild", &Transform::GetChild)
      .Method("Find", [](const Transform& t, std::string path) { return t.Find(path); })
      .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
      .Method("SetSiblingIndex", &Transform::SetSiblingIndex)
      .Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
      .Property("position", &Transform::position, &Transform::SetPosition)
      .Property("localRotation", &Transform::localRotation, &Transform::SetLocalRotation)
      .Property("rotation", &Transform::rotation, &Transform::SetRotation)
      .Property("localEulerAngles", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles)
      .Property("eulerAngles", &Transform::eulerAngles, &Transform::SetEulerAngles)
      .Property("localScale", &Transform::localScale, &Transform::SetLocalScale)
      .Property("lossyScale", &Transform::lossyScale)
      .Method("TransformPoint", &Transform::TransformPoint)
      .Method("InverseTransformPoint", &Transform::InverseTransformPoint);
  // The main camera is a static property without a setter, read from the type and not from an
  // instance. Based on Behaviour, so a camera also counts as one in GetComponent.
  reflect::Class<Camera>("engine.Camera", registry)
      .Base<Behaviour>()
      .StaticProperty("main", &Camera::main)
      .Property("orthographic", &Camera::orthographic, &Camera::SetOrthographic)
      .Property("orthographicSize", &Camera::orthographicSize, &Camera::SetOrthographicSize)
      .Property("fieldOfView", &Camera::fieldOfView, &Camera::SetFieldOfView)
      .Property("aspect", &Camera::aspect, &Camera::SetAspect)
      .Property("nearClipPlane", &Camera::nearClipPlane, &Camera::SetNearClipPlane)
      .Property("farClipPlane", &Camera::farClipPlane, &Camera::SetFarClipPlane)
      .Property("cullingMask", &Camera::cullingMask, &Camera::SetCullingMask)
      .Property("depth", &Camera::depth, &Camera::SetDepth)
      .Method("ScreenPointToRay", &Camera::ScreenPointToRay);
  // Adds no members, but gives colliders a common name: GetComponent with "engine.Collider" finds
  // a BoxCollider. Its base is Component, not Behaviour, so no enabled property comes with it.
  reflect::Class<Collider>("engine.Collider", registry).Base<Component>();
  reflect::Class<BoxCollider>("engine.BoxCollider", registry)
      .Base<Collider>()
      .Field("center", &BoxCollider::center)
      .Field("size", &BoxCollider::size);
  // Derives straight from Component, so a search for "engine.Collider" does not find it; it has to
  // be asked for by its own name.
  reflect::Class<BoxCollider2D>("engine.BoxCollider2D", registry)
      .Base<Component>()
      .Field("offset", &BoxCollider2D::offset)
      .Field("size", &BoxCollider2D::size);
}

}  // namespace

// Fills the given registry and keeps no state of its own. The value types go first because the
// properties of the object types use them, for example the Vector3 of a transform's position.
void RegisterEngineTypes(reflect::Registry& registry) {
  RegisterValueTypes(registry);
  RegisterObjectTypes(registry);
  RegisterUiGraphicTypes(registry);
}

}  // namespace engine
