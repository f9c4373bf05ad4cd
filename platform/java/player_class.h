#pragma once

#include <string_view>

#include "platform/java/java_class.h"

namespace java {

// The engine's Java player class, stood in: its static field "currentActivity" holds the
// activity the app runs in, the object native SDKs are started with. Main thread only.
class PlayerClass : public JavaClassBehaviour {
 public:
  static constexpr const char* kClassName = "com.mox.dravel.player.DravelPlayer";
  static constexpr std::string_view kCurrentActivity = "currentActivity";
  static constexpr const char* kActivityClass = "android.app.Activity";

  // Installs a player class under kClassName; the activity has identity `activityId`.
  static void Install(std::int64_t activityId = 1);
  static void Uninstall();

  explicit PlayerClass(std::int64_t activityId) : activity_{kActivityClass, activityId} {}

  const JavaObject& activity() const { return activity_; }

  JavaValue CallStatic(std::string_view method, JavaType returns,
                       std::span<const JavaValue> args) override;
  JavaValue GetStatic(std::string_view field, JavaType type) override;

 private:
  JavaObject activity_;
};

}  // namespace java
