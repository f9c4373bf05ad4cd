#include "platform/render/render_trace.h"

#include <cstdio>

namespace render {

std::string RenderTrace::Number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

std::string RenderTrace::Vector(engine::Vector4 value) {
  return "(" + Number(value.x) + ", " + Number(value.y) + ", " + Number(value.z) + ", " +
         Number(value.w) + ")";
}

}  // namespace render
