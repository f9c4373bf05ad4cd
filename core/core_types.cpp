#include "core/core_types.h"

#include <cstdint>
#include <span>
#include <string>

#include "core/file_util.h"
#include "core/local_storage.h"
#include "platform/reflect/class_builder.h"

namespace Mox::Dravel {
namespace {

std::span<const std::uint8_t> BytesOf(const std::string& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

}  // namespace

void RegisterCoreTypes(reflect::Registry& registry) {
  // Optional parameters become one overload per argument count, as scripts call them.
  using LS = LocalStorage;
  reflect::Class<LocalStorage>("Mox.Dravel.LocalStorage", registry)
      .StaticMethod("GetValue", [](std::string key) { return LS::GetValue(key); })
      .StaticMethod("GetValue",
                    [](std::string key, bool isUser) { return LS::GetValue(key, isUser); })
      .StaticMethod("GetValue", &LS::GetValue)
      .StaticMethod("SetValue",
                    [](std::string key, std::string value) { LS::SetValue(key, value); })
      .StaticMethod("SetValue", [](std::string key, std::string value,
                                   bool isUser) { LS::SetValue(key, value, isUser); })
      .StaticMethod("SetValue", &LS::SetValue)
      .StaticMethod("ClearValue", [](std::string key) { LS::ClearValue(key); })
      .StaticMethod("ClearValue", &LS::ClearValue)
      .StaticMethod("Save", &LS::Save)
      .StaticMethod("Read", &LS::Read)
      .StaticMethod("ReadUserSetting", &LS::ReadUserSetting)
      .StaticMethod("SaveUserSetting", &LS::SaveUserSetting)
      .StaticMethod("ClearUserSetting", &LS::ClearUserSetting)
      .StaticMethod("ReadUserModelSetting", &LS::ReadUserModelSetting)
      .StaticMethod("SaveUserModelSetting", &LS::SaveUserModelSetting)
      .StaticMethod("ClearUserModelSetting", &LS::ClearUserModelSetting)
      .StaticMethod("ReadVersion", &LS::ReadVersion)
      .StaticMethod("SaveVersion", &LS::SaveVersion)
      .StaticMethod("ReadPacket", &LS::ReadPacket)
      .StaticMethod("SavePacket", &LS::SavePacket)
      .StaticMethod("ReadUpdateCounter", &LS::ReadUpdateCounter)
      .StaticMethod("SaveUpdateCounter", &LS::SaveUpdateCounter)
      .StaticMethod("ReadStrFromFile", [](std::string name) { return LS::ReadStrFromFile(name); })
      .StaticMethod("ReadStrFromFile", &LS::ReadStrFromFile)
      .StaticMethod("SaveToFile", &LS::SaveToFile)
      .StaticMethod("SaveBytes", [](std::string name, std::string bytes, int len) {
        LS::SaveBytes(name, BytesOf(bytes), len);
      });
  reflect::Class<FileUtil>("Mox.Dravel.FileUtil", registry)
      .StaticMethod("Exists", &FileUtil::Exists)
      .StaticMethod("LoadFileByPath", &FileUtil::LoadFileByPath)
      .StaticMethod("EnsureFolder", &FileUtil::EnsureFolder)
      .StaticMethod("EmptyFolder", &FileUtil::EmptyFolder)
      .StaticMethod("GetFileMd5", &FileUtil::GetFileMd5)
      .StaticMethod("GetSteamingMd5",
                    [](std::string bytes) { return FileUtil::GetSteamingMd5(BytesOf(bytes)); });
}

}  // namespace Mox::Dravel
