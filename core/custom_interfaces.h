#pragma once

#include <string>

#include "core/platform_interface.h"

// The path service's providers, one per platform. The factory of PlatformInterface::instance()
// makes them; main thread only.

namespace Mox::Dravel::Android {

// Android, the build's platform: shipped data under the app package, writable data under the
// persistent data folder.
class CustomInterface : public PlatformInterface {
 public:
  void Init() override;
  bool IsFileUpdate(const std::string& relativePath) override;
  std::string GetPath(const std::string& relativePath) override;
  std::string GetBundlePath(const std::string& relativePath) override;
  std::string GetWritePath(const std::string& relativePath) override;
};

}  // namespace Mox::Dravel::Android

namespace Mox::Dravel::iOS {

// The iPhone player: as Android, with "file://" URLs for shipped data.
class CustomInterface : public PlatformInterface {
 public:
  void Init() override;
  bool IsFileUpdate(const std::string& relativePath) override;
  std::string GetPath(const std::string& relativePath) override;
  std::string GetBundlePath(const std::string& relativePath) override;
  std::string GetWritePath(const std::string& relativePath) override;

 private:
  std::string NativeDataPath(const std::string& standardPath) const;
  std::string UpgradePath(const std::string& standardPath) const;
};

}  // namespace Mox::Dravel::iOS

namespace Mox::Dravel::Standalone {

// Desktop players: data beside the application's data folder.
class CustomInterface : public PlatformInterface {
 public:
  void Init() override;
  std::string GetPath(const std::string& relativePath) override;
  std::string GetBundlePath(const std::string& relativePath) override;
  std::string GetWritePath(const std::string& relativePath) override;
  void OpenUrl(const std::string& url) override;
};

}  // namespace Mox::Dravel::Standalone

namespace Mox::Dravel::Editor {

// The editor: data in the project's "test" folder.
class CustomInterface : public PlatformInterface {
 public:
  static constexpr const char* kDataFolderName = "test";

  void Init() override;
  std::string GetPath(const std::string& relativePath) override;
  std::string GetBundlePath(const std::string& relativePath) override;
  std::string GetWritePath(const std::string& relativePath) override;
  void OpenUrl(const std::string& url) override;

 private:
  std::string _dataPath;
};

}  // namespace Mox::Dravel::Editor

namespace Mox::Dravel::WebGL {

// The WebGL player's provider; the factory never makes it.
class CustomInterface : public PlatformInterface {
 public:
  void Init() override;
  std::string GetPath(const std::string& relativePath) override;
  std::string GetBundlePath(const std::string& relativePath) override;
  std::string GetWritePath(const std::string& relativePath) override;
  void OpenUrl(const std::string& url) override;
};

}  // namespace Mox::Dravel::WebGL
