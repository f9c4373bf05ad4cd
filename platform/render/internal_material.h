#pragma once

#include "platform/engine/material.h"
#include "platform/engine/shader.h"

namespace render {

// A material the pipeline makes for its own passes: hidden and never saved, named after its
// shader, its property writes traced. Null for a null shader.
engine::Material* CreateEngineMaterial(engine::Shader* shader);

}  // namespace render
