/*
 * Names the callback signatures shared between scripts and host code, as plain aliases of
 * std::function. An alias is not a type of its own: PreSceneDestroyCallback, LateUpdateCallback
 * and PbGenerateFinishCallback are all the same void() type, so functions cannot be overloaded on
 * them and the compiler will not notice a mix-up. Calling an empty one throws
 * std::bad_function_call, so test it first where it may be unset. LuaExceptionCallback alone
 * returns a value, a bool.
 */
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/math.h"

namespace engine {
// Declared without a definition, which is enough for pointers in a signature and keeps the
// engine's headers out of this one. Code that uses the object inside a callback must include the
// real header.
class GameObject;
// A separate declaration from GameObject; converting between pointers to the two needs their full
// definitions.
class Object;
}  // namespace engine

namespace Loomkit {
// These three appear only as raw pointers, which say nothing about ownership or how long the
// object lives after the call.
class Container;
class GComponent;
class GoWrapper;
}  // namespace Loomkit

namespace sequencer {
class SignalAsset;
}  // namespace sequencer

namespace Vexel {
// Must stay in the namespace of the real definition, as declaring it elsewhere would create an
// unrelated type.
class VexelUnit;
}  // namespace Vexel

// The framework's delegate family: the callback types that scripts implement and host code
// invokes. Delegates nested in the classes that own them (the download, animator-event, cell-bind
// and event-bus callbacks) and those over types of later subsystems' own headers are declared
// beside those types.
namespace Mox::Dravel {

// A shared pointer to an incomplete type is fine in a signature; reading the data requires the
// full definition.
class HttpData;
// Passed by const reference, unlike HttpData, so the callback gets no share in its lifetime and
// should copy what it needs later.
struct ABInfo;

using ActionBool = std::function<void(bool state)>;
using ActionInt = std::function<void(int num)>;
using ActionUint = std::function<void(std::uint32_t num)>;
using ActionFloat = std::function<void(float num)>;
using ActionDouble = std::function<void(double num)>;
using ActionString = std::function<void(const std::string& str)>;
using ActionObject = std::function<void(engine::Object* obj)>;
using ActionGameObject = std::function<void(engine::GameObject* obj)>;
using ActionIntString = std::function<void(int p1, const std::string& p2)>;
using ActionIntStringString =
    std::function<void(int p1, const std::string& p2, const std::string& p3)>;
using ActionIntIntString = std::function<void(int p1, int p2, const std::string& p3)>;
using ActionBoolString = std::function<void(bool p1, const std::string& p2)>;
using ActionIntInt = std::function<void(int p1, int p2)>;
using ActionVector2 = std::function<void(const engine::Vector2& vec)>;
using ActionVector3 = std::function<void(const engine::Vector3& vec)>;
using ActionVector4 = std::function<void(const engine::Vector4& vec)>;
using ActionVector3Bool = std::function<void(const engine::Vector3& pos, bool isOnUI)>;
using ActionVector3BoolInt =
    std::function<void(const engine::Vector3& pos, bool isOnUI, int touchCount)>;

using SceneLoadedCallback =
    std::function<void(engine::GameObject* go, const std::string& sceneName)>;
using PrefabLoadedCallback =
    std::function<void(Loomkit::GComponent* comp, Loomkit::GComponent* parentComp)>;
using ComponentLoadedCallback =
    std::function<void(engine::GameObject* parentGO, Loomkit::GComponent* comp,
                       const std::string& userData, Loomkit::Container* container)>;
using AddParticleCallback =
    std::function<void(engine::GameObject* go, Loomkit::GoWrapper* goWrapper)>;
using CameraRecoverFunc = std::function<void(engine::GameObject* go)>;

using LuaLog =
    std::function<void(const std::string& condition, const std::string& stackTrace, int type)>;
using LuaExceptionCallback =
    std::function<bool(const std::string& title, const std::string& msg, bool isLuaException)>;
using CrashReportBeforeCallback = std::function<void(bool hasExceptionBeforeBool)>;
using PreSceneDestroyCallback = std::function<void()>;
using LateUpdateCallback = std::function<void()>;

// The data is shared with the completion: a script that keeps it reads it on later frames too.
using ActionHttpData = std::function<void(bool success, const std::shared_ptr<const HttpData>& data,
                                          const std::string& errorStr)>;
using PacketDownloadCallback = std::function<void(bool isSuccess, const std::string& abPath,
                                                  const ABInfo& abInfo, const std::string& error)>;
using PacketStateChangeCallback = std::function<void(int state, const std::any& param)>;
using EffectCreateCallback = std::function<void(Vexel::VexelUnit* unit)>;
using SignalReceiveCallback =
    std::function<void(const std::string& name, sequencer::SignalAsset* signalAsset)>;

using PbGenerateFinishCallback = std::function<void()>;
using PbGenerateCallback =
    std::function<void(const std::string& msgNameStr, const std::string& sourcePathStr,
                       const std::string& destPathStr, PbGenerateFinishCallback finishCB)>;
using CustomDispatcher = std::function<void(const std::string& msgType, const std::string& content,
                                            const std::string& data, const std::string& param)>;

}  // namespace Mox::Dravel
