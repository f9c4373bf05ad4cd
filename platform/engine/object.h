#pragma once

#include <memory>
#include <string>
#include <type_traits>

namespace engine {

// The engine's hide flags, as bits.
namespace HideFlags {
constexpr int None = 0;
constexpr int HideInHierarchy = 1;
constexpr int HideInInspector = 2;
constexpr int DontSaveInEditor = 4;
constexpr int NotEditable = 8;
constexpr int DontSaveInBuild = 16;
constexpr int DontUnloadUnusedAsset = 32;
constexpr int DontSave = DontSaveInEditor | DontSaveInBuild | DontUnloadUnusedAsset;  // 0x34
constexpr int HideAndDontSave = HideInHierarchy | DontSave | NotEditable;             // 61
}  // namespace HideFlags

// Base of everything the engine owns: scene objects, components and assets. The engine holds
// the only owning reference; code keeps objects through Ref<T>, which reads as none once the
// object is destroyed. A destroyed object's memory stays valid until the end of the frame, so a
// handler may finish running after destroying its own object.
class Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  int GetInstanceID() const { return instanceId_; }
  virtual const std::string& name() const { return name_; }
  virtual void SetName(std::string name) { name_ = std::move(name); }
  int hideFlags() const { return hideFlags_; }
  void SetHideFlags(int flags) { hideFlags_ = flags; }
  bool destroyed() const { return destroyed_; }

 protected:
  explicit Object(std::string name = {}) : name_(std::move(name)) {}

 private:
  friend class Engine;
  int instanceId_ = 0;
  std::string name_;
  int hideFlags_ = HideFlags::None;
  bool destroyed_ = false;
  bool destroyPending_ = false;
};

// The engine's "alive" rule: none, or destroyed, counts as none.
inline bool Alive(const Object* object) {
  return object != nullptr && !object->destroyed();
}

// A non-owning handle to an engine object.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) {
    if (object == nullptr) return;
    pointer_ = std::static_pointer_cast<T>(object->shared_from_this());
    object_ = object;
  }
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
      : pointer_(other.weak()), object_(other.weak().lock().get()) {}

  // The object while it is alive, else null. Engine objects live on the main thread, so nothing
  // can let the object go between the expiry check and the read: no lock of the shared count.
  T* get() const { return !pointer_.expired() && !object_->destroyed() ? object_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }

  const std::weak_ptr<T>& weak() const { return pointer_; }
  // Identity, whether alive or not.
  friend bool operator==(const Ref& a, const Ref& b) {
    return !a.pointer_.owner_before(b.pointer_) && !b.pointer_.owner_before(a.pointer_);
  }

 private:
  std::weak_ptr<T> pointer_;
  T* object_ = nullptr;
};

}  // namespace engine
