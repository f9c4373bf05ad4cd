#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace engine {

// Geometry: positions, texture coordinates and triangle indices. Setting an array of the size
// already held writes into the existing storage, so a per-frame swap of equal-sized arrays does
// not allocate. `version` counts the changes. Main thread only.
class Mesh final : public Object {
 public:
  explicit Mesh(std::string name = "Mesh") : Object(std::move(name)) {}
  Mesh(const Mesh& original, std::string name);

  const std::vector<Vector3>& vertices() const { return vertices_; }
  void SetVertices(std::span<const Vector3> vertices);
  const std::vector<Vector2>& uv() const { return uv_; }
  void SetUV(std::span<const Vector2> uv);
  const std::vector<int>& triangles() const { return triangles_; }
  void SetTriangles(std::span<const int> triangles);

  int version() const { return version_; }

 private:
  std::vector<Vector3> vertices_;
  std::vector<Vector2> uv_;
  std::vector<int> triangles_;
  int version_ = 0;
};

}  // namespace engine
