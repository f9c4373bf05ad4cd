#pragma once

#include <string>

// Sampling hooks scripts may put around code they measure; this build samples nothing.
class LuaProfiler {
 public:
  static constexpr const char* kTypeName = "LuaProfiler";
  static void BeginSample(const std::string& /*name*/) {}
  static void EndSample() {}
};
