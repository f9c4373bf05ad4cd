#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math.h"

namespace render {

// One ordered record of the pipeline's calls as they are made: feature creation, passes added
// and executed, command buffers taken, recorded, executed and given back, and the property
// writes on internal materials. Nothing is recorded (nor formatted) while no trace is
// installed. Main thread only.
class RenderTrace {
 public:
  // The installed trace, or null.
  static RenderTrace* active() { return installed_; }
  // Installs `trace` (null uninstalls).
  static void Install(RenderTrace* trace) { installed_ = trace; }

  void Record(std::string line) { lines_.push_back(std::move(line)); }
  const std::vector<std::string>& lines() const { return lines_; }
  void Clear() { lines_.clear(); }

  // The numbers as lines show them: shortest form, "0.5", "16", "-0.2".
  static std::string Number(float value);
  static std::string Vector(engine::Vector4 value);

 private:
  // A plain variable: every recorded command asks for it.
  static inline RenderTrace* installed_ = nullptr;

  std::vector<std::string> lines_;
};

// Records words joined by spaces into the installed trace, if any.
template <class... Words>
void Trace(const Words&... words) {
  RenderTrace* trace = RenderTrace::active();
  if (trace == nullptr) return;
  std::string line;
  ((line.append(line.empty() ? "" : " ").append(std::string_view(words))), ...);
  trace->Record(std::move(line));
}

// Installs a trace for as long as it lives.
class ScopedRenderTrace : public RenderTrace {
 public:
  ScopedRenderTrace() { Install(this); }
  ~ScopedRenderTrace() { Install(nullptr); }
  ScopedRenderTrace(const ScopedRenderTrace&) = delete;
  ScopedRenderTrace& operator=(const ScopedRenderTrace&) = delete;
};

}  // namespace render
