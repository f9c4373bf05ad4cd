#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace Mox::Dravel {

// The path service: maps the client's relative file names to absolute paths for the running
// platform. One provider per platform (a CustomInterface in the platform's namespace) derives
// from it; instance() makes the running platform's provider on first use. Main thread only.
class PlatformInterface {
 public:
  static constexpr const char* kInitError =
      "Interface.Init: Occur Errors, Should Call custom platform Init!!!";

  PlatformInterface(const PlatformInterface&) = delete;
  PlatformInterface& operator=(const PlatformInterface&) = delete;
  virtual ~PlatformInterface() = default;

  // The running platform's provider, made and initialised on the first read; none on the WebGL
  // player, for which no provider is made (each read tries again).
  static PlatformInterface* instance();

  const std::string& updatePath() const { return _upgradePath; }
  const std::string& downloadPath() const { return _downloadPath; }
  const std::string& writeRootPath() const { return _writeRootPath; }
  const std::string& nativePath() const { return _nativePath; }

  // Logs and throws std::invalid_argument: every provider brings its own.
  virtual void Init();
  virtual bool IsFileUpdate(const std::string& relativePath);
  virtual std::string GetPath(const std::string& relativePath);
  virtual std::string GetBundlePath(const std::string& relativePath);
  virtual std::string GetWritePath(const std::string& relativePath);
  virtual void OpenUrl(const std::string& url);

  // Forgets the provider, so the next read makes one for the folders and platform set then.
  // Tests only: each case starts from its own folders.
  static void ResetForTests() { s_instance.reset(); }

  // "\" becomes "/" and the whole path is lower-cased.
  static std::string StandardlizePath(std::string_view path);

 protected:
  PlatformInterface();

  // The upgrade copy of a relative path, and whether that file exists.
  std::string UpgradeCopy(const std::string& standardPath) const;
  bool UpgradeCopyExists(const std::string& standardPath) const;

  std::string _upgradePath;
  std::string _downloadPath;
  std::string _writeRootPath;
  std::string _nativePath;

 private:
  static std::unique_ptr<PlatformInterface> MakeForRunningPlatform();
  static inline std::unique_ptr<PlatformInterface> s_instance;
};

}  // namespace Mox::Dravel
