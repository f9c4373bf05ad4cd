/*
 * Copies a game object with its components and children in three passes. CopyTree builds the
 * objects and components and records which copy belongs to which original, CopyFields then fills
 * the fields through reflection, and StartLifeCycle runs last on the behaviours. Fields wait for
 * the whole tree because a reference may point to an object that is copied later. A component that
 * cannot be made or a field that throws is logged and left out, and the copy goes on.
 */
#include <map>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/log.h"
#include "platform/engine/transform.h"
#include "platform/reflect/access.h"

// Template copies: Engine::Instantiate.
namespace engine {

// `copies` redirects references from originals to their copies. `components` holds source and
// target pairs in creation order, a parent's before its children's, and both later passes follow
// that order.
struct Engine::CopyPlan {
  std::map<const Object*, Object*> copies;
  std::vector<std::pair<Component*, Component*>> components;
};

namespace {

// Points references within the copied tree at the copies and leaves the others alone: a field
// holding a copied child's transform gets the new child's transform, one holding an object
// elsewhere keeps sharing it. Lists are rebuilt item by item, nested lists included; any other
// value is returned as it is.
reflect::Value Remap(const reflect::Value& value, const std::map<const Object*, Object*>& copies) {
  if (const reflect::ObjectRef* ref = value.GetObject()) {
    Object* object = reflect::As<Object>(*ref);
    auto copy = object ? copies.find(object) : copies.end();
    return copy == copies.end() ? value : reflect::Value(reflect::Reference(copy->second));
  }
  if (const reflect::List* list = value.GetIf<reflect::List>()) {
    reflect::List mapped;
    mapped.reserve(list->size());
    for (const reflect::Value& item : *list) mapped.push_back(Remap(item, copies));
    return mapped;
  }
  return value;
}

void CopyFields(Component* source, Component* target,
                const std::map<const Object*, Object*>& copies) {
  const reflect::ObjectRef from = reflect::Reference(source);
  const reflect::ObjectRef to = reflect::Reference(target);
  // Starts at the source's own type and climbs through its bases, so inherited fields are copied
  // too.
  for (const reflect::Type* type = from.type; type != nullptr; type = type->base()) {
    for (const reflect::Property& field : type->properties()) {
      if (!(field.isField || field.isSerialized) || field.isStatic || !field.CanSet()) continue;
      // The try block covers one field, so a getter or setter that throws costs only that field.
      try {
        reflect::Value value = field.Get(reflect::SelfFor(from, *type));
        field.Set(reflect::SelfFor(to, *type), Remap(value, copies));
      } catch (const std::exception& error) {
        Debug::LogWarning(
            Format("Instantiate: {0} not copied: {1}", field.DisplayName(), error.what()));
      }
    }
  }
}

}  // namespace

GameObject* Engine::CopyTree(GameObject* original, Transform* parent, CopyPlan& plan) {
  GameObject* copy = GameObject::Create(original->name());
  copy->SetLayer(original->layer());
  copy->SetHideFlags(original->hideFlags());
  plan.copies[original] = copy;
  // The component loop below skips the transform, so it is recorded here; otherwise references to
  // it would keep pointing at the original.
  plan.copies[original->transform()] = copy->transform();
  Transform* from = original->transform();
  Transform* to = copy->transform();
  if (parent != nullptr) to->SetParent(parent, false);
  // Local values are set after parenting, so they end up equal to the original's whatever
  // SetParent did to them.
  to->SetLocalPosition(from->localPosition());
  to->SetLocalRotation(from->localRotation());
  to->SetLocalScale(from->localScale());

  for (const auto& component : original->components()) {
    if (component.get() == from || component->destroyed()) continue;
    const reflect::Type* type = reflect::Registry::Global().FindDynamic(*component);
    Component* made = nullptr;
    if (type != nullptr && type->CanMakeShared()) {
      reflect::ObjectRef object = type->MakeShared();
      made = static_cast<Component*>(type->UpcastTo(object.pointer, typeid(Component)));
      if (made != nullptr) {
        auto* behaviour = dynamic_cast<Behaviour*>(component.get());
        // This shared_ptr shares ownership with object.owner while pointing at the Component part,
        // so the object keeps a single reference count.
        Attach(copy, std::shared_ptr<Component>(object.owner, made),
               behaviour ? behaviour->handlers_ : 0, false);
      }
    }
    if (made == nullptr) {
      Debug::LogWarning(
          Format("Instantiate: a component of {0} has no registered type with a "
                 "constructor; the copy goes without it",
                 original->name()));
      continue;
    }
    plan.copies[component.get()] = made;
    plan.components.emplace_back(component.get(), made);
  }
  for (Transform* child : from->children()) CopyTree(child->gameObject(), to, plan);
  // Activity last: an inactive parent must not hide the state of the children it copies.
  copy->SetActive(original->activeSelf());
  return copy;
}

// Gives null when the original is not alive. Only the root copy gets the "(Clone)" suffix;
// children keep their names.
GameObject* Engine::Instantiate(GameObject* original, Transform* parent) {
  if (!Alive(original)) return nullptr;
  CopyPlan plan;
  GameObject* copy = CopyTree(original, parent, plan);
  copy->SetName(original->name() + "(Clone)");
  for (const auto& [source, target] : plan.components) CopyFields(source, target, plan.copies);
  // A loop of its own, so that no behaviour starts before the fields of all copied components are
  // filled.
  for (const auto& [source, target] : plan.components) {
    if (auto* behaviour = dynamic_cast<Behaviour*>(target)) StartLifeCycle(behaviour);
  }
  return copy;
}

}  // namespace engine
