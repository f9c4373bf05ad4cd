/*
 * Sets one member of a reflected value from JSON, choosing the route by the JSON's shape and, for
 * objects, by what the member holds now. Assets, curves, nested objects and plain values end in
 * reflect::Set, while references are handed to the caller's callback. A refused set becomes a
 * JsonFieldError that names the type and member.
 */
#include "platform/engine/json_fields.h"

#include "platform/engine/animation_curve.h"
#include "platform/engine/format.h"
#include "platform/engine/game_object.h"
#include "platform/engine/json_value.h"
#include "platform/engine/transform.h"
#include "platform/reflect/access.h"
#include "platform/reflect/convert.h"

namespace engine {
namespace {

using nlohmann::json;

// The key must stand alone with a string value: {"asset": "a"} matches, but {"asset": 3} or an
// object with a second key does not and is treated as an ordinary object. The order of the tests
// matters, as a const json may be indexed only by a key it contains.
bool IsSingleString(const json& value, const char* key) {
  return value.is_object() && value.size() == 1 && value.contains(key) && value[key].is_string();
}

std::string Named(const reflect::Value& target, const std::string& member) {
  const reflect::ObjectRef* object = target.GetObject();
  const std::string type = object && object->type ? object->type->FullName() : target.Describe();
  return type + "." + member;
}

void SetMember(const reflect::Value& target, const std::string& member,
               const reflect::Value& value) {
  reflect::Result set = reflect::Set(target, member, value);
  if (!set) throw JsonFieldError(Format("{0}: {1}", Named(target, member), set.error));
}

void ApplyAsset(const reflect::Value& target, const std::string& member, const std::string& key,
                const JsonFieldRules& rules) {
  if (!rules.resolveAsset) {
    throw JsonFieldError(Format("{0}: no catalogue to find \"{1}\"", Named(target, member), key));
  }
  std::string error;
  Object* asset = rules.resolveAsset(key, error);
  if (asset == nullptr) {
    throw JsonFieldError(Format("{0}: asset \"{1}\": {2}", Named(target, member), key, error));
  }
  // The field's type decides by accepting or refusing: the asset itself is tried first, then its
  // root's transform. Only when both are refused is it an error.
  if (reflect::Set(target, member, reflect::Reference(asset))) return;
  auto* root = dynamic_cast<GameObject*>(asset);
  if (root != nullptr && reflect::Set(target, member, reflect::Reference(root->transform()))) {
    return;
  }
  throw JsonFieldError(
      Format("{0}: asset \"{1}\" does not fit the field", Named(target, member), key));
}

}  // namespace

void ApplyJsonField(const reflect::Value& target, const std::string& member, const json& value,
                    const JsonFieldRules& rules) {
  if (IsSingleString(value, "asset")) {
    return ApplyAsset(target, member, value["asset"].get<std::string>(), rules);
  }
  // Without a callback, a {"ref": ...} object falls through and is handled like any other object.
  if (rules.reference && IsSingleString(value, "ref")) {
    return rules.reference(target, member, value["ref"].get<std::string>());
  }
  if (value.is_object()) {
    // The current value picks the route: a curve is replaced whole, another object is edited
    // member by member, and a member that cannot be read or holds no object gets the plain
    // conversion at the end.
    reflect::Result current = reflect::Get(target, member);
    if (current && current.value.IsObject()) {
      if (reflect::As<AnimationCurve>(current.value.AsObject()) != nullptr) {
        AnimationCurve curve;
        std::string error;
        if (!AnimationCurve::FromJson(value, curve, error)) {
          throw JsonFieldError(Format("{0}: {1}", Named(target, member), error));
        }
        return SetMember(target, member, reflect::ToValue(std::move(curve)));
      }
      // A value type keeps the members the description leaves out.
      for (const auto& [name, item] : value.items()) {
        ApplyJsonField(current.value, name, item, rules);
      }
      // The loop changed current.value, which may be a copy, so it is written back to the owner.
      // With {"x": 3}, a member holding x 1 and y 2 ends as x 3 and y 2.
      return SetMember(target, member, current.value);
    }
  }
  SetMember(target, member, JsonToValue(value));
}

}  // namespace engine
