#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/singleton_behaviour.h"
#include "platform/catalog/resource_location.h"
#include "platform/engine/routine.h"

namespace Mox::Dravel {

// Starts the engine's keyed asset catalogue and makes downloaded content override shipped
// content: bundles and the catalogue's own two files are read from "upgrade", then "packet",
// then the app package. Owns the content folders under the persistent data folder and the two
// operations that empty them. Main thread only; the id transform may answer at any time.
class AssetSystem : public SingletonBehaviour<AssetSystem> {
 public:
  static constexpr std::string_view kTypeName = "AssetSystem";

  static constexpr const char* DOWNLOAD_FOLDER = "download";
  static constexpr const char* UPGRADE_FOLDER = "upgrade";
  static constexpr const char* PACKET_FOLDER = "packet";
  static constexpr const char* PACKET_DOWNLOAD_FOLDER = "packet_download";
  static constexpr const char* PIC_FOLDER = "picture";
  static constexpr const char* Settings = "settings.json";
  static constexpr const char* Catalog = "catalog.json";

  // Installs the id redirect and starts the catalogue in a routine on this component;
  // onCompleteCb runs when the start-up ends, whether it succeeded or not.
  void Initialize(std::function<void()> onCompleteCb);

  static std::string InternalIdTransformFuncNative(const catalog::ResourceLocation& location);
  // Not installed in this system: names the catalogue file after the client version, once.
  static std::string InternalIdTransformFuncWx(const catalog::ResourceLocation& location);

  void clearUpgradeFolder();
  void clearPacketFolder();

 private:
  engine::Routine InitializeImpl();

  std::function<void()> _completeFunc;
};

}  // namespace Mox::Dravel
