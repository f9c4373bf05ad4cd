#include "content_update/download_types.h"

#include <optional>
#include <string>

#include "content_update/asset_download_manager.h"
#include "content_update/http_limit_downloader.h"
#include "platform/reflect/class_builder.h"

namespace Mox::Dravel {

void RegisterDownloadScriptTypes(reflect::Registry& registry) {
  using Manager = AssetDownloadManager;
  reflect::Class<Manager>("Mox.Dravel." + std::string(Manager::kTypeName), registry)
      .StaticField("RETRY_UPDATE_TIMES", &Manager::RETRY_UPDATE_TIMES)
      .StaticField("timeout", &Manager::timeout)
      .StaticField("id", &Manager::id)
      .StaticMethod("DownloadFile", &Manager::DownloadFile)
      .StaticMethod("DownloadPacket", &Manager::DownloadPacket)
      .StaticMethod("ResetEnv", &Manager::ResetEnv);

  using Downloader = HttpLimitDownloader;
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

}  // namespace Mox::Dravel
