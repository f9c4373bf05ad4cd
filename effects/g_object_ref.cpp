/*
 * Decides whether a held UI object can still be used, in steps: its weak pointer has not expired,
 * it is not disposed and, for WithDisplayObject, its engine object is alive.
 */
#include "effects/g_object_ref.h"

#include "ui/toolkit/display_object.h"

namespace Vexel {

GObjectRef::GObjectRef(Loomkit::GObject* object) {
  if (object == nullptr) return;
  // An object not owned by a shared_ptr gives an empty weak pointer, so its reference reads as
  // none from the start.
  object_ = object->weak_from_this();
  raw_ = object;
}

Loomkit::GObject* GObjectRef::get() const {
  if (object_.expired()) return nullptr;
  return raw_->isDisposed() ? nullptr : raw_;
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
