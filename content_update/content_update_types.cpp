#include "content_update/content_update_types.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "content_update/asset_update_manager.h"
#include "content_update/proto/md5.pb.h"
#include "platform/reflect/class_builder.h"

namespace Mox::Dravel {
namespace {

using Manager = AssetUpdateManager;

// The manifest as scripts read it: the map of relative paths to digest and size.
void RegisterManifest(reflect::Registry& registry) {
  reflect::Class<cproto::MD5Struct>("Cproto.MD5Struct", registry)
      .Constructor<>()
      .Property(
          "Md5", [](const cproto::MD5Struct& entry) { return entry.md5(); },
          [](cproto::MD5Struct& entry, const std::string& value) { entry.set_md5(value); })
      .Property(
          "SizeB", [](const cproto::MD5Struct& entry) { return entry.sizeb(); },
          [](cproto::MD5Struct& entry, std::uint32_t value) { entry.set_sizeb(value); });
  reflect::Class<cproto::MD5Message>("Cproto.MD5Message", registry)
      .Constructor<>()
      .Property("Md5", [](const cproto::MD5Message& message) {
        return std::map<std::string, cproto::MD5Struct>(message.md5().begin(), message.md5().end());
      });
}

void RegisterEvents(reflect::Registry& registry) {
  using Event = Manager::UPDATE_EVENT;
  reflect::Enum<Event>("Mox.Dravel.AssetUpdateManager.UPDATE_EVENT", registry)
      .DeclaredIn<Manager>()
      .Value("DownloadEnsure", Event::DownloadEnsure)
      .Value("DownloadSuccess", Event::DownloadSuccess)
      .Value("DownloadFinish", Event::DownloadFinish)
      .Value("CopyFinish", Event::CopyFinish)
      .Value("DownloadMD5Error", Event::DownloadMD5Error)
      .Value("DownloadFileError", Event::DownloadFileError)
      .Value("WriteFileError", Event::WriteFileError)
      .Value("ReadLocalMD5Error", Event::ReadLocalMD5Error);
  using Pos = Manager::VIDEO_POS;
  reflect::Enum<Pos>("Mox.Dravel.AssetUpdateManager.VIDEO_POS", registry)
      .DeclaredIn<Manager>()
      .Value("DOWNLOAD", Pos::DOWNLOAD)
      .Value("STREAMING", Pos::STREAMING);
  using Phase = Manager::UPDATE_COUNTER_TYPE;
  reflect::Enum<Phase>("Mox.Dravel.AssetUpdateManager.UPDATE_COUNTER_TYPE", registry)
      .DeclaredIn<Manager>()
      .Value("NONE", Phase::NONE)
      .Value("PLAY_ANIM", Phase::PLAY_ANIM)
      .Value("PLATFORM_CONFIG", Phase::PLATFORM_CONFIG)
      .Value("PATCH", Phase::PATCH)
      .Value("UPDATE", Phase::UPDATE)
      .Value("FINISH", Phase::FINISH);
}

}  // namespace

void RegisterContentUpdateTypes(reflect::Registry& registry) {
  RegisterManifest(registry);
  reflect::Class<Manager>("Mox.Dravel." + std::string(Manager::kTypeName), registry)
      .StaticProperty("md5FileName", [] { return std::string(Manager::md5FileName); })
      .StaticField("updateKeys", &Manager::updateKeys)
      .StaticField("downloadKeys", &Manager::downloadKeys)
      .StaticField("size", &Manager::size)
      .StaticField("downloadSize", &Manager::downloadSize)
      .StaticField("downloadCount", &Manager::downloadCount)
      .StaticField("downloadSuccessCount", &Manager::downloadSuccessCount)
      .StaticField("copySize", &Manager::copySize)
      .StaticField("errMessage", &Manager::errMessage)
      .StaticField("md5Info", &Manager::md5Info)
      .StaticField("updatePath", &Manager::updatePath)
      .StaticField("downloadThread", &Manager::downloadThread)
      .StaticField("checkMD5", &Manager::checkMD5)
      .StaticField("downloadFail", &Manager::downloadFail)
      .StaticField("eventCallback", &Manager::eventCallback)
      .StaticField("REPLACE_RETRY_TIMES", &Manager::REPLACE_RETRY_TIMES)
      .StaticMethod("init", &Manager::init)
      .StaticMethod("CheckUpdate", &Manager::CheckUpdate)
      .StaticMethod("StartUpdate", &Manager::StartUpdate)
      .StaticMethod("RetryDownload", &Manager::RetryDownload)
      .StaticMethod("DownloadCallback", &Manager::DownloadCallback)
      .StaticMethod("DownloadSuccess", &Manager::DownloadSuccess)
      .StaticMethod("DownloadEnd", &Manager::DownloadEnd)
      .StaticMethod("ReplaceResource", &Manager::ReplaceResource)
      .StaticMethod("GetLocalMd5", &Manager::GetLocalMd5)
      .StaticMethod("ClearCache", &Manager::ClearCache)
      .StaticMethod("CheckVideoPos", &Manager::CheckVideoPos)
      .StaticMethod("InitCounter", &Manager::InitCounter)
      .StaticMethod("ClearCounter", &Manager::ClearCounter)
      .StaticMethod("UpdateCounter", &Manager::UpdateCounter)
      .StaticMethod("GetCounter", &Manager::GetCounter)
      .StaticMethod("UpdateCounterType", &Manager::UpdateCounterType)
      .StaticMethod("UpdateCounterWhenPause", &Manager::UpdateCounterWhenPause)
      .StaticMethod("TestFunc", &Manager::TestFunc);
  RegisterEvents(registry);
}

}  // namespace Mox::Dravel
