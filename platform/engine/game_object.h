#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/scene.h"
#include "platform/engine/transform.h"

namespace engine {

// A scene object: a name, a layer, an active flag and an ordered list of components, the first
// always its Transform. Objects made by Instantiate's templates or catalogue loads that are not in
// a scene are templates: their components get no life cycle.
class GameObject final : public Object {
 public:
  // A new object in the active scene, with its Transform.
  static GameObject* Create(std::string name = "GameObject");
  // A new template object outside every scene.
  static GameObject* CreateTemplate(std::string name);
  // The first active scene object with this name (or "a/b" path from a root), else null.
  static GameObject* Find(std::string_view name);

  Transform* transform() const { return transform_; }
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  Scene* scene() const { return scene_; }
  bool isTemplate() const { return scene_ == nullptr; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  // A component made elsewhere (by type name through the registry, for object templates): its
  // static type is unknown here, so all its frame handlers count as overridden.
  Component* AddComponent(std::shared_ptr<Component> component);
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetOrAddComponent();
  // Active objects only unless includeInactive; this object first, then depth first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

  // Calls the method of that name on every component whose registered type has it, passing the
  // text to a method that takes one. Returns how many components took it; a failing call is
  // logged and the other components still get the message.
  int SendMessage(std::string_view method, const std::string& argument = {});

 private:
  friend class Engine;
  friend class Transform;
  explicit GameObject(std::string name) : Object(std::move(name)) {}
  void RefreshActiveInHierarchy(bool parentActive);
  Component* AttachComponent(std::shared_ptr<Component> component, unsigned frameHandlers);

  template <class T>
  void CollectInChildren(std::vector<T*>& found, bool includeInactive, bool firstOnly) const;

  Transform* transform_ = nullptr;
  std::vector<std::shared_ptr<Component>> components_;
  Scene* scene_ = nullptr;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
};

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  unsigned frameHandlers = 0;
  if constexpr (std::is_base_of_v<Behaviour, T>) frameHandlers = FrameHandlersOf<T>();
  return static_cast<T*>(
      AttachComponent(std::make_shared<T>(std::forward<Args>(args)...), frameHandlers));
}

template <class T>
T* GameObject::GetComponent() const {
  for (const auto& component : components_) {
    if (auto* found = dynamic_cast<T*>(component.get()); found && !found->destroyed()) {
      return found;
    }
  }
  return nullptr;
}

template <class T>
T* GameObject::GetOrAddComponent() {
  if (T* found = GetComponent<T>()) return found;
  return AddComponent<T>();
}

template <class T>
void GameObject::CollectInChildren(std::vector<T*>& found, bool includeInactive,
                                   bool firstOnly) const {
  if (!includeInactive && !activeInHierarchy_) return;
  for (const auto& component : components_) {
    if (auto* match = dynamic_cast<T*>(component.get()); match && !match->destroyed()) {
      found.push_back(match);
      if (firstOnly) return;
    }
  }
  for (Transform* child : transform_->children()) {
    child->gameObject()->CollectInChildren(found, includeInactive, firstOnly);
    if (firstOnly && !found.empty()) return;
  }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  std::vector<T*> found;
  CollectInChildren(found, includeInactive, true);
  return found.empty() ? nullptr : found.front();
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> found;
  CollectInChildren(found, includeInactive, false);
  return found;
}

template <class T>
T* Component::GetComponent() const {
  return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

}  // namespace engine
