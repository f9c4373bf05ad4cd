#include "platform/engine/mesh_filter.h"

#include "platform/engine/engine.h"

namespace engine {

Mesh* MeshFilter::mesh() {
  // Alive while its owner holds it and it is not destroyed: main thread only, so nothing frees
  // it between this check and the caller's use.
  if (own_ != nullptr && ownMesh_ == sharedMesh_ && !ownMesh_.weak().expired() &&
      !own_->destroyed()) {
    return own_;
  }
  Mesh* shared = sharedMesh_.get();
  Mesh* copy = shared != nullptr
                   ? Engine::Current().CreateObject<Mesh>(*shared, shared->name() + " Instance")
                   : Engine::Current().CreateObject<Mesh>();
  ownMesh_ = copy;
  sharedMesh_ = copy;
  own_ = copy;
  return copy;
}

void MeshFilter::SetMesh(Ref<Mesh> mesh) {
  own_ = mesh.get();
  ownMesh_ = mesh;
  sharedMesh_ = std::move(mesh);
}

}  // namespace engine
