/*
 * Registers the download side for scripts: a limited downloader they can create themselves, the
 * pooled downloader for bundles, and the static dispatcher that starts downloads and owns the
 * pool. A script starts a bundle through the dispatcher, finds its downloader in the busy list and
 * can give it back through the dispatcher. The lists it sees are built on each read from the
 * pool's owning pointers, so scripts hold plain pointers and the pool keeps ownership.
 */
#include "content_update/download_types.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content_update/asset_download_manager.h"
#include "content_update/http_limit_downloader.h"
#include "content_update/http_limit_packet_downloader.h"
#include "platform/reflect/class_builder.h"

namespace Mox::Dravel {
namespace {

void RegisterLimitDownloader(reflect::Registry& registry) {
  using Downloader = HttpLimitDownloader;
  // The nested type is registered on its own, with its outer class as part of the dotted name.
  reflect::Class<Downloader::Result>("Mox.Dravel.HttpLimitDownloader.Result", registry)
      .Field("error", &Downloader::Result::error)
      .Property("isHttpError", &Downloader::Result::isHttpError);
  // The completion event under its accessor names, as scripts subscribe to events.
  reflect::Class<Downloader>("Mox.Dravel.HttpLimitDownloader", registry)
      .Constructor<>()
      .StaticProperty("DEFAULT_SLEEP_TIME", [] { return Downloader::DEFAULT_SLEEP_TIME; })
      .StaticProperty("DEFAULT_DOWNLOAD_SPEED", [] { return Downloader::DEFAULT_DOWNLOAD_SPEED; })
      .StaticProperty("DEFAULT_DOWNLOAD_TIMEOUT",
                      [] { return Downloader::DEFAULT_DOWNLOAD_TIMEOUT; })
      .Method("StartDownload", &Downloader::StartDownload)
      .Method("Dispose", &Downloader::Dispose)
      .Method("add_completed", &Downloader::AddCompleted)
      .Method("remove_completed", &Downloader::RemoveCompleted)
      .Field("Progress", &Downloader::Progress)
      .Property("DownloadedBytes", &Downloader::DownloadedBytes)
      .Property("IsDone", &Downloader::IsDone)
      .Property("m_File", &Downloader::m_File)
      .Property("m_Url", &Downloader::m_Url)
      .Property("m_SleepTime", &Downloader::m_SleepTime);
}

// A pooled bundle download, as the dispatcher's pool lists hand it out. The pool never destroys
// its downloaders, so a script may keep one.
void RegisterPacketDownloader(reflect::Registry& registry) {
  using Downloader = HttpLimitPacketDownloader;
  // There is no Constructor here, unlike for HttpLimitDownloader, so this registration offers
  // scripts no way to create one; they get it from the dispatcher's lists.
  reflect::Class<Downloader>("Mox.Dravel.HttpLimitPacketDownloader", registry)
      .Method("DownloadPacket", &Downloader::DownloadPacket)
      .Method("Dispose", &Downloader::Dispose)
      .Field("downloadHandler", &Downloader::downloadHandler)
      .Field("downloadCB", &Downloader::downloadCB)
      .Field("downloadPath", &Downloader::downloadPath)
      .Field("fileMd5", &Downloader::fileMd5)
      .Field("startTime", &Downloader::startTime);
}

// Returns pointers that own nothing, in pool order; an empty pool gives an empty list. The vector
// is a snapshot: adding to it or removing from it does not touch the pool, and a list read earlier
// does not follow later changes.
std::vector<HttpLimitPacketDownloader*> Listed(
    const std::vector<std::unique_ptr<HttpLimitPacketDownloader>>& pool) {
  std::vector<HttpLimitPacketDownloader*> listed;
  // get() leaves ownership with the unique_ptr. Moving that unique_ptr to another list keeps the
  // object's address, so a script can recognise the same downloader in both.
  for (const auto& downloader : pool) listed.push_back(downloader.get());
  return listed;
}

}  // namespace

void RegisterDownloadScriptTypes(reflect::Registry& registry) {
  RegisterLimitDownloader(registry);
  RegisterPacketDownloader(registry);
  using Manager = AssetDownloadManager;
  // The two lists are getters rather than StaticField entries because the pools hold unique_ptr,
  // which cannot be copied out to a script.
  reflect::Class<Manager>("Mox.Dravel." + std::string(Manager::kTypeName), registry)
      .StaticField("RETRY_UPDATE_TIMES", &Manager::RETRY_UPDATE_TIMES)
      .StaticField("timeout", &Manager::timeout)
      .StaticField("id", &Manager::id)
      // The pool as lists of its downloaders: idle, then busy.
      .StaticProperty("packetDownloaderList", [] { return Listed(Manager::packetDownloaderList); })
      .StaticProperty("downloadingPacketDownloaderList",
                      [] { return Listed(Manager::downloadingPacketDownloaderList); })
      .StaticMethod("DownloadFile", &Manager::DownloadFile)
      .StaticMethod("DownloadPacket", &Manager::DownloadPacket)
      .StaticMethod("ReturnLimitPacketDownloader", &Manager::ReturnLimitPacketDownloader)
      .StaticMethod("ResetEnv", &Manager::ResetEnv);
}

}  // namespace Mox::Dravel
