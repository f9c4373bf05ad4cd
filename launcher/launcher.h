#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/singleton_behaviour.h"
#include "platform/engine/routine.h"
#include "platform/lua/lua_function.h"
#include "platform/lua/lua_table.h"

// The entry object the engine creates on "PersistRoot": it runs the start-up (version check
// and cover install, native bridge, asset catalogue, "main.lua"), pumps the scripts each frame,
// forwards pause, quit and destruction to them, turns the native answers it handles into state,
// and hosts other parts' frame-stepped routines. Main thread only.
class Launcher : public Mox::Dravel::SingletonBehaviour<Launcher> {
 public:
  static constexpr std::string_view kTypeName = "Launcher";
  static constexpr const char* MainLua = "main.lua";
  // Where native messages are addressed.
  static constexpr const char* kPersistRootName = "PersistRoot";
  static constexpr const char* kReceiverMethod = "receiver";

  // The native answers handled here, and the texts they are read by.
  static constexpr const char* kToolModule = "tool_sdk";
  static constexpr const char* kVersionCodeFunc = "getVersionCode";
  static constexpr const char* kAlertFunc = "alert";
  static constexpr const char* kPlatformModule = "platform_sdk";
  static constexpr const char* kInitFunc = "init";
  static constexpr const char* kInitSuccess = "200";
  static constexpr const char* kRepairConfirm = "确定";

  // The range GetAvailablePort searches, and the ports above which netstat lines are collected.
  static constexpr int kFirstPort = 9966;
  static constexpr int kLastPort = 9998;

  // The client version code: shown by the loading screen and read by the catalogue's
  // alternative id transform.
  static inline int Version = 1000;
  // Set when this start found an older installed version code (or none).
  bool isCoverInstall = false;
  // Set when the platform SDK reported a successful initialisation; scripts read it.
  bool hasSDKInit = false;

  // Its own handling of the life cycle: none of the singleton base's hooks run for it.
  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnApplicationPause(bool pause) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

  // The native layer's messages, through the engine's message send.
  void receiver(const std::string& message);
  // The native bridge's host callback.
  void ZenkCallback(const std::string& moduleName, const std::string& funcName,
                    const std::string& result);

  // Starts the crash-reporting SDK with the app package's application id (debug mode off,
  // unhandled exceptions handled); from then on the script error channel reports to it.
  void InitCrashReporter();

  // The restart without process exit, for the scripts: logs "Reset to launch", then ResetEnv.
  // A call while a restart is in progress (until the new start-up's _initEnv) only logs.
  void ResetToLaunch();
  // The tear-down of every script-facing state, in the order of ResetSteps, ending with the
  // routine that disposes the Lua state and starts the catalogue again. A failing step is
  // logged by name and the later ones still run; the first failure of this frame's steps is
  // then raised to the caller.
  void ResetEnv();
  // onDestroy when bound, then the six script functions go (also when onDestroy fails); the
  // environment stays until _initEnv replaces it.
  void ResetLuaDelegate();

  // One step of the restart: run `frame` frames after the call (0: inside it).
  struct ResetStep {
    const char* name;
    int frame;
    void (*call)(Launcher&);
  };
  static std::span<const ResetStep> ResetSteps();
  // Hears each step's name just before it runs; throwing from it makes that step fail. Tests.
  static inline std::function<void(std::string_view)> resetStepObserver;

  // The application's end, once the scene is gone: the host holders that outlive it let their
  // script functions go, then the Lua state closes, so a clean exit has nothing to report. The
  // player runs it after tearing the scene down. Main thread.
  static void ShutDownScripts();

  void OnCommand(const std::string& cmd, const std::vector<std::string>& paramLst);
  // The first port from 9966 to 9998 that netstat does not list as in use; 9966 when all are.
  int GetAvailablePort();

 private:
  // The catalogue start-up's completion: a new Lua state runs "main.lua" and its start.
  void _initEnv();
  void BindScriptFunctions();
  // Runs the catalogue start-up with _initEnv as its completion, for as long as this lives.
  void InitializeAssets();
  // The later frames of the restart: the steps of frames 1 and 2.
  engine::Routine ResetLuaEnv();
  // One step under the observer; false (logged) when it failed, the error kept in `failure`.
  bool RunResetStep(const ResetStep& step, std::exception_ptr* failure = nullptr);

  // From the call of ResetToLaunch until the new start-up's _initEnv.
  bool _resetting = false;
  // The latest catalogue start-up request, and whether its completion ran _initEnv already: an
  // earlier request's completion (or a second call of the latest) runs nothing.
  std::uint64_t _startRequest = 0;
  bool _startServed = false;

  lua::LuaTable _scriptEnv;
  lua::LuaFunction _luaStart;
  lua::LuaFunction _luaUpdate;
  lua::LuaFunction _luaLateUpdate;
  lua::LuaFunction _pauseEvent;
  lua::LuaFunction _quitEvent;
  lua::LuaFunction _luaDestroy;
};
