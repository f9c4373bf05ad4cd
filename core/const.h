#pragma once

namespace Mox::Dravel {

// Names of the downloaded-content folders under the persistent data folder. Any thread.
class Const {
 public:
  static constexpr const char* s_upgradeFolderName = "upgrade";
  static constexpr const char* s_downloadFolderName = "download";
};

}  // namespace Mox::Dravel
