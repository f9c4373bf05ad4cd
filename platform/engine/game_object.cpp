/*
 * Creates game objects, finds them by name or path, spreads the active state down the transform
 * tree and delivers messages by method name. New objects and components go through the current
 * Engine. The active state is cached in each object and its behaviours, so a change has to be
 * pushed to the whole subtree.
 */
#include "platform/engine/game_object.h"

#include "platform/engine/engine.h"
#include "platform/engine/engine_types.h"
#include "platform/engine/log.h"
#include "platform/engine/transform.h"
#include "platform/reflect/access.h"

namespace engine {

GameObject* GameObject::Create(std::string name) {
  Engine& engine = Engine::Current();
  // The constructor is private, so make_shared cannot be used here.
  std::shared_ptr<GameObject> made(new GameObject(std::move(name)));
  auto* object = static_cast<GameObject*>(engine.Register(std::move(made)));
  // Set before the Transform is attached, so that isTemplate() is already false at that point.
  object->scene_ = engine.activeScene();
  object->transform_ = object->AddComponent<Transform>();
  return object;
}

// Leaves scene_ null, which is what makes isTemplate() true.
GameObject* GameObject::CreateTemplate(std::string name) {
  Engine& engine = Engine::Current();
  std::shared_ptr<GameObject> made(new GameObject(std::move(name)));
  auto* object = static_cast<GameObject*>(engine.Register(std::move(made)));
  object->transform_ = object->AddComponent<Transform>();
  return object;
}

// "a/b/c" splits into "a" and "b/c": the first part must then be a root, and the rest is looked up
// below it. A plain name matches at any depth. If the path fails under one root, the search goes
// on with the next root of that name.
GameObject* GameObject::Find(std::string_view name) {
  std::string_view first = name.substr(0, name.find('/'));
  std::string_view rest = first.size() < name.size() ? name.substr(first.size() + 1) : "";
  for (GameObject* object : Engine::Current().FindObjectsOfType<GameObject>()) {
    if (object->name() != first) continue;
    if (rest.empty()) return object;
    if (object->transform()->parent() != nullptr) continue;
    Transform* found = object->transform()->Find(rest);
    if (found && found->gameObject()->activeInHierarchy()) return found->gameObject();
  }
  return nullptr;
}

// A root is treated as if it had an active parent.
void GameObject::SetActive(bool active) {
  activeSelf_ = active;
  Transform* parent = transform_->parent();
  RefreshActiveInHierarchy(parent == nullptr || parent->gameObject()->activeInHierarchy());
}

// Leaves each child's activeSelf_ alone, so a child switched off by itself stays inactive when its
// parent is switched on again.
void GameObject::RefreshActiveInHierarchy(bool parentActive) {
  activeInHierarchy_ = parentActive && activeSelf_;
  for (const auto& component : components_) {
    if (auto* behaviour = dynamic_cast<Behaviour*>(component.get())) {
      behaviour->objectActive_ = activeInHierarchy_;
    }
  }
  for (Transform* child : transform_->children()) {
    child->gameObject()->RefreshActiveInHierarchy(activeInHierarchy_);
  }
}

Component* GameObject::AttachComponent(std::shared_ptr<Component> component,
                                       unsigned frameHandlers) {
  return Engine::Current().Attach(this, std::move(component), frameHandlers);
}

Component* GameObject::AddComponent(std::shared_ptr<Component> component) {
  return AttachComponent(std::move(component), Behaviour::kAllHandlers);
}

int GameObject::SendMessage(std::string_view method, const std::string& argument) {
  int received = 0;
  // A receiver may add or remove components: go over the list as it was.
  std::vector<std::shared_ptr<Component>> receivers = components_;
  for (const auto& component : receivers) {
    // An earlier receiver may have destroyed this one; the copied list still keeps its memory
    // alive.
    if (component->destroyed()) continue;
    const reflect::Registry& registry = reflect::Registry::Global();
    if (registry.FindDynamic(*component) == nullptr) continue;
    reflect::Result result =
        reflect::SendMessage(reflect::Reference(component.get(), registry), method, argument);
    // NotFound only means that this component lacks the method, so it is neither counted nor
    // logged.
    if (result.ok()) {
      ++received;
    } else if (result.failure != reflect::Result::Failure::NotFound) {
      Debug::LogError(Format("SendMessage {0} to {1}: {2}", method, name(), result.error));
    }
  }
  return received;
}

}  // namespace engine
