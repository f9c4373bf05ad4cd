#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/object.h"
#include "platform/engine/routine.h"
#include "platform_sdk/corvel_types.h"
#include "platform_sdk/cv_module_manager.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace CorvelFramework {

// The facade scripts call: sets up and starts the SDK modules and routes calls to them. One
// instance, made on the first GetInstance. Main thread only.
class Corvel {
 public:
  static constexpr std::string_view kTypeName = "CorvelFramework.Corvel";
  static constexpr const char* kPlatformHandlerClass = "CVPlatformHandlerTavSDK";

  using Callback = CVModuleManager::Callback;
  using PrefabFunc = std::function<engine::GameObject*(const std::string& templateName)>;

  static Corvel& GetInstance();
  // Forgets the facade (tests).
  static void Reset();

  // Sets up the modules; starts none. Error when the configuration is unusable.
  void Init(Callback callback);
  // Sets up and starts every module before it returns; `methodName` is not used.
  void Init(const std::string& obj, const std::string& methodName, Callback callback);
  void setGameObjectName(const std::string& obj);
  engine::Routine WaitForInitialization();

  void Call(const std::string& module, const std::string& func, const std::string& args);
  std::string CallString(const std::string& module, const std::string& func,
                         const std::string& args);
  bool CallBool(const std::string& module, const std::string& func, const std::string& args);

  static void CorvelStat(CorvelLogType log_type, int sub_type, const std::string& type_name,
                         const std::optional<std::string>& extra);

  void SetPrefabFunc(PrefabFunc func);
  void SetCanvas(engine::Transform* transform);
  static engine::Transform* Canvas();
  static PrefabFunc Func();
  void setReceive(const std::string& msg);

  CVModuleManager* manager = nullptr;
  bool isInit = false;

 private:
  engine::Ref<engine::Transform> _canvas;
  std::string _gameObjectName;
  PrefabFunc _func;
};

}  // namespace CorvelFramework
