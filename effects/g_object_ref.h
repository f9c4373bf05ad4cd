#pragma once

#include <memory>

#include "platform/engine/game_object.h"
#include "ui/toolkit/g_object.h"

namespace Vexel {

// A UI object held the way engine objects are: it reads as none once the object is gone or
// disposed, so a write through it turns into nothing.
class GObjectRef {
 public:
  GObjectRef() = default;
  explicit GObjectRef(Loomkit::GObject* object);

  Loomkit::GObject* get() const;
  explicit operator bool() const { return get() != nullptr; }

 private:
  // Read only while object_ has not expired. Main thread only, so nothing can let the object go
  // between that check and the read: no need to pay for a lock on every write.
  Loomkit::GObject* raw_ = nullptr;
  std::weak_ptr<Loomkit::GObject> object_;
};

// The UI object an engine object shows through its display-object link, or none when the link,
// its display object or that object's owner is missing.
GObjectRef LinkedGObject(const engine::GameObject* object);

// The UI object while its display object's engine object still exists, else null: what a
// destination write needs.
Loomkit::GObject* WithDisplayObject(const GObjectRef& object);

}  // namespace Vexel
