/*
 * Picks and holds the path provider for the running platform, and supplies the base behaviour that
 * providers override. The first instance() call builds a provider, runs its Init and stores it;
 * later calls return the stored one. The helpers at the end normalise relative paths and locate
 * their copies in the upgrade folder.
 */
#include "core/platform_interface.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "core/const.h"
#include "core/custom_interfaces.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"

namespace Mox::Dravel {

// Both folders are fixed at construction, so a later change of the data path is not picked up by
// an existing provider. The write root and native path start empty.
PlatformInterface::PlatformInterface()
    : _upgradePath(engine::Application::persistentDataPath() + "/" + Const::s_upgradeFolderName),
      _downloadPath(engine::Application::persistentDataPath() + "/" + Const::s_downloadFolderName) {
}

PlatformInterface* PlatformInterface::instance() {
  if (!s_instance) {
    std::unique_ptr<PlatformInterface> made = MakeForRunningPlatform();
    if (!made) return nullptr;
    // Runs before the provider is stored, so a throwing Init leaves nothing behind and the next
    // read tries again. Init must not call instance(), which would find none and start building
    // another.
    made->Init();
    s_instance = std::move(made);
  }
  return s_instance.get();
}

std::unique_ptr<PlatformInterface> PlatformInterface::MakeForRunningPlatform() {
  using engine::RuntimePlatform;
  switch (engine::Application::platform()) {
    case RuntimePlatform::OSXEditor:
    case RuntimePlatform::WindowsEditor:
      return std::make_unique<Editor::CustomInterface>();
    case RuntimePlatform::IPhonePlayer:
      return std::make_unique<iOS::CustomInterface>();
    case RuntimePlatform::Android:
      return std::make_unique<Android::CustomInterface>();
    case RuntimePlatform::WebGLPlayer:
      return nullptr;
    // Platforms not listed above also get the standalone provider.
    default:
      return std::make_unique<Standalone::CustomInterface>();
  }
}

void PlatformInterface::Init() {
  engine::Debug::LogError(kInitError);
  throw std::invalid_argument("PlatformInterface");
}

bool PlatformInterface::IsFileUpdate(const std::string& /*relativePath*/) {
  return false;
}

std::string PlatformInterface::GetPath(const std::string& /*relativePath*/) {
  return "";
}

std::string PlatformInterface::GetBundlePath(const std::string& /*relativePath*/) {
  return "";
}

std::string PlatformInterface::GetWritePath(const std::string& /*relativePath*/) {
  return "";
}

void PlatformInterface::OpenUrl(const std::string& /*url*/) {}

std::string PlatformInterface::StandardlizePath(std::string_view path) {
  std::string standard(path);
  std::replace(standard.begin(), standard.end(), '\\', '/');
  // Takes unsigned char because tolower is undefined for negative values other than EOF. For
  // example, "UI\Main.LUA" ends as "ui/main.lua".
  std::transform(standard.begin(), standard.end(), standard.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return standard;
}

// Does no normalising itself; the caller passes a path already standardised.
std::string PlatformInterface::UpgradeCopy(const std::string& standardPath) const {
  return _upgradePath + "/" + standardPath;
}

bool PlatformInterface::UpgradeCopyExists(const std::string& standardPath) const {
  std::error_code error;
  // With the error_code overload a failed lookup gives false instead of throwing; a directory
  // gives false too.
  return std::filesystem::is_regular_file(UpgradeCopy(standardPath), error);
}

}  // namespace Mox::Dravel
