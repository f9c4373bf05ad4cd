/*
 * Publishes the packet manager, its bundle record and its state codes to the reflection registry
 * under their "Mox.Dravel" names. RegisterPacketScriptTypes does the work; the helpers before it
 * convert between the manager's C++ types and shapes that scripts can hold, such as std::any to a
 * reflect::Value or a list of callbacks to a single one. Members that need no conversion are bound
 * directly, the others through a getter and setter pair or a small lambda. The converted
 * dictionaries are copies, so a script changes the manager by assigning a whole new value, not by
 * editing what it read.
 */
#include "content_update/asset_packet_types.h"

#include <any>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "content_update/asset_packet_manager.h"
#include "platform/lua/lua_delegate.h"
#include "platform/reflect/class_builder.h"
#include "platform/reflect/value.h"

namespace Mox::Dravel {
namespace {

using Manager = AssetPacketManager;
// How scripts see a state change: the parameter is nil or the bundle text.
using ScriptStateCallback = std::function<void(int state, reflect::Value param)>;

// The pointer form of any_cast returns null on a type mismatch instead of throwing. An empty
// param, or one holding something other than exactly std::string, therefore reaches scripts as
// nil.
reflect::Value ParamValue(const std::any& param) {
  if (const auto* text = std::any_cast<std::string>(&param)) return reflect::Value(*text);
  return {};
}

// An empty callback stays empty. Wrapped in a lambda it would look set to the manager, and calling
// it would throw std::bad_function_call.
PacketStateChangeCallback FromScript(ScriptStateCallback callback) {
  if (!callback) return {};
  return [callback = std::move(callback)](int state, const std::any& param) {
    callback(state, ParamValue(param));
  };
}

// The reverse of FromScript: nil becomes an empty std::any, other values go through AsString. The
// lambda owns a copy, so a callback that a script has read keeps calling the function set at that
// time, even after the manager gets another one. Reading the property and assigning it back adds
// one more pair of wrappers around the original.
ScriptStateCallback ToScript(const PacketStateChangeCallback& callback) {
  if (!callback) return {};
  return [callback](int state, const reflect::Value& param) {
    callback(state, param.IsNil() ? std::any() : std::any(param.AsString()));
  };
}

// A script function keeps its identity, so one registered twice for a bundle is held once.
ActionBool Held(lua::Delegate<void(bool)> callback) {
  // Without this test an unset script function would become an ActionBool that looks set.
  if (!callback) return {};
  return ActionBool(std::move(callback));
}

std::map<std::string, ABInfo> MissingOf(const Manager& manager) {
  std::map<std::string, ABInfo> missing;
  for (auto& [path, info] : manager.missABDict.entries()) missing.emplace(path, std::move(info));
  return missing;
}

// Replaces the dictionary instead of merging into it: a path absent from the given map is gone
// afterwards. To change one entry, a script reads the map, edits its copy and assigns the whole
// copy back.
void SetMissing(Manager& manager, const std::map<std::string, ABInfo>& missing) {
  manager.missABDict.clear();
  for (const auto& [path, info] : missing) manager.missABDict.insert(path, info);
}

// Each path's callbacks as the one combined callback scripts see.
std::map<std::string, ActionBool> CallbacksOf(const Manager& manager) {
  std::map<std::string, ActionBool> combined;
  for (const auto& [path, callbacks] : manager.downloadCB) {
    // The list is captured by value. A combined callback already handed out does not see later
    // registrations, and a callback that changes downloadCB while running does not disturb this
    // loop.
    combined.emplace(path, [callbacks](bool success) {
      for (const ActionBool& callback : callbacks) callback(success);
    });
  }
  return combined;
}

// Each path ends up with a list of one. If a path had three callbacks and a script reads the map
// and assigns it back, the path then holds one entry that calls the three in turn.
void SetCallbacks(Manager& manager, const std::map<std::string, ActionBool>& combined) {
  manager.downloadCB.clear();
  for (const auto& [path, callback] : combined) {
    // Tested before operator[], which would otherwise create an empty list for a path without a
    // callback.
    if (callback) manager.downloadCB[path].push_back(callback);
  }
}

void RegisterStates(reflect::Registry& registry) {
  using STATE = Manager::STATE;
  reflect::Enum<STATE>("Mox.Dravel.AssetPacketManager.STATE", registry)
      .Value("STATIC_DOWNLOAD_STOP", STATE::STATIC_DOWNLOAD_STOP)
      .Value("STATIC_DOWNLOAD_START", STATE::STATIC_DOWNLOAD_START)
      .Value("SINGLE_DOWNLOAD_START", STATE::SINGLE_DOWNLOAD_START)
      .Value("SINGLE_DOWNLOAD_FINISH", STATE::SINGLE_DOWNLOAD_FINISH)
      .Value("DYNAMIC_DOWNLOAD_START", STATE::DYNAMIC_DOWNLOAD_START)
      .Value("DOWNLOAD_CANCEL", STATE::DOWNLOAD_CANCEL)
      .Value("NETWORK_CHANGE_STOP", STATE::NETWORK_CHANGE_STOP)
      .DeclaredIn<Manager>();
}

}  // namespace

// The strings are the names scripts look up. A renamed C++ member must keep its string here, or
// the scripts that use it stop finding it.
void RegisterPacketScriptTypes(reflect::Registry& registry) {
  reflect::Class<ABInfo>("Mox.Dravel.ABInfo", registry)
      .Constructor<>()
      .Field("md5", &ABInfo::md5)
      .Field("size", &ABInfo::size)
      .Field("level", &ABInfo::level);

  // No constructor is registered for the manager, so scripts reach the shared object through
  // "Instance". The constants get a getter without a setter and are copied into a std::string on
  // each read.
  reflect::Class<Manager>("Mox.Dravel." + std::string(Manager::kTypeName), registry)
      .StaticProperty("Instance", [] { return &Manager::Instance(); })
      .StaticProperty("packetFileName", [] { return std::string(Manager::packetFileName); })
      .StaticProperty("downloadFinishStroageKey",
                      [] { return std::string(Manager::downloadFinishStroageKey); })
      .StaticProperty("integrityStroageKey",
                      [] { return std::string(Manager::integrityStroageKey); })
      .Field("UIABPrefix", &Manager::UIABPrefix)
      .Field("spPrefixList", &Manager::spPrefixList)
      .Field("isPacket", &Manager::isPacket)
      .Field("hasDownloadFinish", &Manager::hasDownloadFinish)
      .Field("updatePath", &Manager::updatePath)
      .Field("totalSize", &Manager::totalSize)
      .Property("missABDict", &MissingOf, &SetMissing)
      .Property("downloadCB", &CallbacksOf, &SetCallbacks)
      .Field("uiABPriorityDict", &Manager::uiABPriorityDict)
      .Field("downloadCompleteCB", &Manager::downloadCompleteCB)
      .Field("autoDownloadEffect", &Manager::autoDownloadEffect)
      .Field("onlyDownloadWithWifi", &Manager::onlyDownloadWithWifi)
      .Field("checkIntegrity", &Manager::checkIntegrity)
      .Field("enableLimitDownload", &Manager::enableLimitDownload)
      .Field("enableMD5Check", &Manager::enableMD5Check)
      .Field("curSpeed", &Manager::curSpeed)
      .Field("retryTimesDict", &Manager::retryTimesDict)
      .Field("abLoadedBeforeInitList", &Manager::abLoadedBeforeInitList)
      .Field("abLoadCB", &Manager::abLoadCB)
      .Field("priorityLoadedCB", &Manager::priorityLoadedCB)
      .Property(
          "stateChangeCB", [](const Manager& manager) { return ToScript(manager.stateChangeCB); },
          [](Manager& manager, ScriptStateCallback callback) {
            // Assigning the property writes the field directly, while the method
            // "setStateChangeCB" goes through the manager's own setter. Both convert with
            // FromScript, so the manager sees the same kind of callback either way.
            manager.stateChangeCB = FromScript(std::move(callback));
          })
      .Field("dynamicList", &Manager::dynamicList)
      .Field("dynamicDownloadingList", &Manager::dynamicDownloadingList)
      .Field("dynamicListLimit", &Manager::dynamicListLimit)
      .Field("dynamicRetryTimes", &Manager::dynamicRetryTimes)
      .Field("isDownloading", &Manager::isDownloading)
      .Field("priorityList", &Manager::priorityList)
      .Field("staticDownloadingList", &Manager::staticDownloadingList)
      .Field("staticListLimit", &Manager::staticListLimit)
      .Field("staticRetryTimes", &Manager::staticRetryTimes)
      .Field("mustDownloadAll", &Manager::mustDownloadAll)
      .Method("init", &Manager::init)
      .Method("checkVersion", &Manager::checkVersion)
      .Method("hasResDownloaded", &Manager::hasResDownloaded)
      .Method("downloadRes",
              [](Manager& manager, const std::string& key, lua::Delegate<void(bool)> onComplete) {
                // Bound through a lambda so that the parameter type is the Lua delegate itself.
                // Held then builds the ActionBool straight from it, which is what preserves the
                // function's identity.
                manager.downloadRes(key, Held(std::move(onComplete)));
              })
      .Method(
          "downloadAB",
          [](Manager& manager, const std::string& abPath, lua::Delegate<void(bool)> onComplete) {
            manager.downloadAB(abPath, Held(std::move(onComplete)));
          })
      .Method("startDownload", &Manager::startDownload)
      .Method("stopDownload", &Manager::stopDownload)
      .Method("checkResIntegrity", &Manager::checkResIntegrity)
      .Method("updateDownloadFinishRecord", &Manager::updateDownloadFinishRecord)
      .Method("getUIABPriority", &Manager::getUIABPriority)
      .Method("getMissABCount", &Manager::getMissABCount)
      .StaticMethod("GetMissABList", &Manager::GetMissABList)
      .StaticMethod("isResExists", &Manager::isResExists)
      .StaticMethod("hasPacketDownloaded", &Manager::hasPacketDownloaded)
      .Method("ABLoaded", &Manager::ABLoaded)
      .Method("setDownloadCompleteCB", &Manager::setDownloadCompleteCB)
      .Method("setPriorityLoadedCB", &Manager::setPriorityLoadedCB)
      .Method("setABLoadCB", &Manager::setABLoadCB)
      .Method("setStateChangeCB",
              [](Manager& manager, ScriptStateCallback callback) {
                manager.setStateChangeCB(FromScript(std::move(callback)));
              })
      .Method("setABLoadBeforeInit", &Manager::setABLoadBeforeInit)
      .Method("ResetEnv", &Manager::ResetEnv);
  RegisterStates(registry);
}

}  // namespace Mox::Dravel
