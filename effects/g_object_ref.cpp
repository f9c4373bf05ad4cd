#include "effects/g_object_ref.h"

#include "ui/toolkit/display_object.h"

namespace Vexel {

GObjectRef::GObjectRef(Loomkit::GObject* object) {
  if (object != nullptr) object_ = object->weak_from_this();
}

Loomkit::GObject* GObjectRef::get() const {
  const std::shared_ptr<Loomkit::GObject> object = object_.lock();
  return object && !object->isDisposed() ? object.get() : nullptr;
}

GObjectRef LinkedGObject(const engine::GameObject* object) {
  if (!engine::Alive(object)) return {};
  const auto* link = object->GetComponent<Loomkit::DisplayObjectInfo>();
  if (link == nullptr || link->displayObject == nullptr) return {};
  return GObjectRef(link->displayObject->owner);
}

Loomkit::GObject* WithDisplayObject(const GObjectRef& object) {
  Loomkit::GObject* target = object.get();
  if (target == nullptr) return nullptr;
  const Loomkit::DisplayObject* display = target->displayObject();
  return display != nullptr && engine::Alive(display->gameObject()) ? target : nullptr;
}

}  // namespace Vexel
