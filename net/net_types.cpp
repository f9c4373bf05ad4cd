#include "net/net_types.h"

#include <optional>
#include <string>

#include "net/http_data.h"
#include "net/http_manager.h"
#include "net/pb_generate_manager.h"
#include "platform/engine/component.h"
#include "platform/lua/lua_table.h"
#include "platform/reflect/class_builder.h"

namespace Mox::Dravel {
namespace {

std::string Named(std::string_view name) {
  return "Mox.Dravel." + std::string(name);
}

void RegisterHttp(reflect::Registry& registry) {
  reflect::Enum<HttpType>(Named("HttpType"), registry)
      .Value("Get", HttpType::Get)
      .Value("Post", HttpType::Post)
      .Value("Put", HttpType::Put);
  // Scripts see the body as a byte string.
  reflect::Class<HttpData>(Named(HttpData::kTypeName), registry)
      .Property(
          "Data",
          [](const HttpData& data) { return std::string(data.Data.begin(), data.Data.end()); })
      .Property("Text", [](const HttpData& data) { return data.Text(); });
  reflect::Class<HttpManager>(Named(HttpManager::kTypeName), registry)
      .StaticProperty("DefaultTimeoutMs", [] { return HttpManager::DefaultTimeoutMs; })
      .StaticProperty("JsonContentType", [] { return std::string(HttpManager::JsonContentType); })
      .StaticMethod("Get", &HttpManager::Get)
      .StaticMethod("Post", &HttpManager::Post)
      .StaticMethod("PostJson", &HttpManager::PostJson)
      .StaticMethod("Put", &HttpManager::Put)
      .StaticMethod("PutJson", &HttpManager::PutJson);
}

void RegisterPbGenerate(reflect::Registry& registry) {
  reflect::Class<PbGenerateManager>(Named(PbGenerateManager::kTypeName), registry)
      .Base<engine::Behaviour>()
      .StaticProperty("instance", [] { return PbGenerateManager::instance(); })
      .Method("RegisterCallBack", &PbGenerateManager::RegisterCallBack)
      .Method("GeneratePbFilePath", &PbGenerateManager::GeneratePbFilePath)
      .Method("GeneratePbFile",
              [](PbGenerateManager& manager, const std::string& msgName,
                 const std::string& filePath, PbGenerateFinishCallback finishCB) {
                manager.GeneratePbFile(msgName, filePath, std::nullopt, std::move(finishCB));
              })
      .Method("ResetLuaEnv", &PbGenerateManager::ResetLuaEnv);
}

}  // namespace

void RegisterNetScriptTypes(reflect::Registry& registry) {
  RegisterHttp(registry);
  RegisterPbGenerate(registry);
}

}  // namespace Mox::Dravel
