/*
 * Turns floats and four-part vectors into the text of trace lines, such as "(0.5, 0, 1, 1)".
 */
#include "platform/render/render_trace.h"

#include <cstdio>

namespace render {

std::string RenderTrace::Number(float value) {
  char text[32];
  // %g keeps six significant digits, so 0.1234567 becomes "0.123457".
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

std::string RenderTrace::Vector(engine::Vector4 value) {
  std::string text;
  for (const float part : {value.x, value.y, value.z, value.w}) {
    text.append(text.empty() ? "(" : ", ").append(Number(part));
  }
  return text.append(")");
}

}  // namespace render
