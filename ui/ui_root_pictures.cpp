/*
 * Downloads a picture, or reads it from the cache folder, and shows it in a loader. LoadWebTexture
 * starts a routine that picks the source, waits for the request, decodes the bytes, stores them
 * under the cache name and only then looks whether the loader and the root's generation are still
 * current. Every way out of the routine reports exactly one result through the callback, if one
 * was given.
 */
#include <filesystem>
#include <memory>

#include "core/file_util.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/texture.h"
#include "platform/engine/web_request.h"
#include "ui/toolkit/g_loader.h"
#include "ui/toolkit/n_texture.h"
#include "ui/ui_root.h"

namespace Mox::Dravel {
namespace {

// The size a picture's texture is made with; decoding gives it the picture's own.
constexpr int kInitialPictureSize = 200;

}  // namespace

std::string UIRoot::PictureCachePath(const std::string& localName) {
  // Each run of ':' and '/' becomes one "_".
  std::string name;
  // A separator adds "_" only when the character before it is not one, so "x:y//z.png" becomes
  // "x_y_z.png".
  for (std::size_t i = 0; i < localName.size(); ++i) {
    const bool separator = localName[i] == ':' || localName[i] == '/';
    if (!separator) {
      name += localName[i];
    } else if (i == 0 || (localName[i - 1] != ':' && localName[i - 1] != '/')) {
      name += '_';
    }
  }
  // The cache must stay a file directly in the picture folder.
  if (name.empty() || name == "." || name == ".." || name.find('\\') != std::string::npos ||
      name.find('\0') != std::string::npos) {
    // Callers take the empty path as "do not cache"; the picture itself is still fetched.
    return "";
  }
  return (std::filesystem::path(engine::Application::persistentDataPath()) / kPictureFolder / name)
      .string();
}

void UIRoot::LoadWebTexture(const std::string& path,
                            const std::shared_ptr<Loomkit::GLoader>& loader,
                            const ActionBool& downloadSuccess, const std::string& localName) {
  StartCoroutine(GetTexFromWebRequest(path, loader, downloadSuccess, localName));
}

// The parameters are values because the routine outlives the call that started it. The loader is
// held weakly, so a pending download does not keep it alive.
engine::Routine UIRoot::GetTexFromWebRequest(std::string path,
                                             std::weak_ptr<Loomkit::GLoader> loader,
                                             ActionBool downloadSuccess, std::string localName) {
  // Taken before the first wait, to be compared once the request is done.
  const int generation = _generation;
  const std::string cacheFile = localName.empty() ? "" : PictureCachePath(localName);
  const bool fromCache = !cacheFile.empty() && FileUtil::Exists(cacheFile);
  const auto report = [&downloadSuccess](bool success) {
    if (downloadSuccess) downloadSuccess(success);
  };
  // A cached file is read through the same kind of request, so both sources share the error and
  // decoding steps below.
  std::unique_ptr<engine::WebRequest> request =
      engine::WebRequest::Get(fromCache ? engine::WebRequest::FileUrl(cacheFile) : path);
  request->SendWebRequest();
  co_await *request;
  if (request->result() != engine::WebRequestResult::Success) {
    engine::Debug::LogError("[UI] picture " + path + ": " +
                            std::to_string(request->responseCode()) + " " + request->error());
    request->Dispose();
    report(false);
    co_return;
  }
  // Until the loader takes it, this routine must destroy the texture on each early exit.
  auto* texture = engine::Engine::Current().CreateObject<engine::Texture2D>(
      "picture", kInitialPictureSize, kInitialPictureSize);
  // An empty string means the bytes decoded; otherwise it holds the reason.
  const std::string undecodable = texture->LoadImage(request->data());
  if (!undecodable.empty()) {
    engine::DestroyImmediate(texture);
    engine::Debug::LogError("[UI] picture " + path + " does not decode: " + undecodable);
    // Served from the cache forever otherwise.
    if (fromCache) std::filesystem::remove(cacheFile);
    request->Dispose();
    report(false);
    co_return;
  }
  // Only decoded bytes get here, and they are stored before the loader is checked, so a picture
  // whose loader has gone is still there for the next load. A failed write does not fail the load.
  if (!cacheFile.empty()) {
    FileUtil::EnsureFolder(cacheFile);
    std::string error;
    FileUtil::WriteBytes(cacheFile, request->data(), error);
  }
  request->Dispose();
  // The strong reference keeps the loader alive to the end; nothing waits after this check, so it
  // still holds when the texture is set.
  const std::shared_ptr<Loomkit::GLoader> shown = loader.lock();
  if (!shown || shown->isDisposed() || !Current(generation)) {
    engine::DestroyImmediate(texture);
    report(false);
    co_return;
  }
  shown->SetTexture(std::make_shared<Loomkit::NTexture>(texture));
  // Reported after the texture is set, so the callback can already read it from the loader.
  report(true);
}

}  // namespace Mox::Dravel
