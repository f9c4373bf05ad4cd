#include "platform/engine/mesh_filter.h"

#include "platform/engine/engine.h"

namespace engine {

Mesh* MeshFilter::mesh() {
  if (Mesh* own = ownMesh_.get(); own != nullptr && own == sharedMesh_.get()) return own;
  Mesh* shared = sharedMesh_.get();
  Mesh* copy = shared != nullptr
                   ? Engine::Current().CreateObject<Mesh>(*shared, shared->name() + " Instance")
                   : Engine::Current().CreateObject<Mesh>();
  ownMesh_ = copy;
  sharedMesh_ = copy;
  return copy;
}

void MeshFilter::SetMesh(Ref<Mesh> mesh) {
  ownMesh_ = mesh;
  sharedMesh_ = std::move(mesh);
}

}  // namespace engine
