/*
 * Stores mesh arrays by copying the caller's spans, and raises the version on each set even when
 * the values are unchanged, so a reader can compare versions instead of contents.
 */
#include "platform/engine/mesh.h"

#include <algorithm>

namespace engine {
namespace {

template <class T>
void WriteInto(std::vector<T>& storage, std::span<const T> values) {
  if (storage.size() == values.size()) {
    std::copy(values.begin(), values.end(), storage.begin());
  } else {
    storage.assign(values.begin(), values.end());
  }
}

}  // namespace

// version_ is not copied, so the new mesh counts its own changes from 0.
Mesh::Mesh(const Mesh& original, std::string name)
    : Object(std::move(name)),
      vertices_(original.vertices_),
      uv_(original.uv_),
      triangles_(original.triangles_) {}

void Mesh::SetVertices(std::span<const Vector3> vertices) {
  WriteInto(vertices_, vertices);
  ++version_;
}

void Mesh::SetUV(std::span<const Vector2> uv) {
  WriteInto(uv_, uv);
  ++version_;
}

void Mesh::SetTriangles(std::span<const int> triangles) {
  WriteInto(triangles_, triangles);
  ++version_;
}

}  // namespace engine
