/*
 * Parents a foreign engine object under the wrapper's own one and frees it through the asset
 * manager when the wrapper is disposed.
 */
#include "ui/toolkit/go_wrapper.h"

#include "assets/asset_manager.h"
#include "platform/engine/transform.h"

namespace Loomkit {

void GoWrapper::SetWrapTarget(engine::GameObject* target, bool /*cloneMaterial*/) {
  // Setting the current target again does not detach it first.
  if (engine::GameObject* previous = wrapTarget_.get(); previous && previous != target) {
    previous->transform()->SetParent(nullptr, true);
  }
  wrapTarget_ = target;
  engine::GameObject* own = gameObject();
  if (target == nullptr || own == nullptr) return;
  target->transform()->SetParent(own->transform(), false);
  target->transform()->SetLocalPosition({0, 0, 0});
}

void GoWrapper::Dispose() {
  // A second call returns here, so the target is freed once.
  if (isDisposed()) return;
  if (engine::GameObject* target = wrapTarget_.get()) {
    Mox::Dravel::AssetManager::Instance().FreeGameObject(target);
  }
  wrapTarget_ = nullptr;
  DisplayObject::Dispose();
}

}  // namespace Loomkit
