#pragma once

#include "platform/engine/component.h"
#include "platform/engine/mesh.h"
#include "platform/engine/object.h"

namespace engine {

// Holds the mesh an object draws: a shared mesh and the filter's own copy of it. Main thread
// only.
class MeshFilter final : public Component {
 public:
  Mesh* sharedMesh() const { return sharedMesh_.get(); }
  void SetSharedMesh(Ref<Mesh> mesh) { sharedMesh_ = std::move(mesh); }
  // The filter's own mesh: the first read copies the shared one (or makes an empty one when
  // there is none), and the copy becomes the shared mesh too.
  Mesh* mesh();
  // Taken as the filter's own mesh and as the shared one.
  void SetMesh(Ref<Mesh> mesh);

 private:
  Ref<Mesh> sharedMesh_;
  Ref<Mesh> ownMesh_;
  // ownMesh_'s object, so the per-frame read checks it alive without taking a reference.
  Mesh* own_ = nullptr;
};

}  // namespace engine
