/*
 * Describes the networking classes to the type registry under their Mox.Dravel names, one helper
 * per area, which RegisterNetScriptTypes calls in turn. Members that scripts can use as they are
 * get bound directly; others go through small lambdas that convert between byte vectors and
 * strings, fill in an argument or hide a value. A missing payload stays distinct from an empty one
 * in both directions.
 */
#include "net/net_types.h"

#include <cstdint>
#include <optional>
#include <string>

#include "net/http_data.h"
#include "net/http_manager.h"
#include "net/network_manager.h"
#include "net/pb_generate_manager.h"
#include "platform/engine/component.h"
#include "platform/engine/text_asset.h"
#include "platform/lua/lua_table.h"
#include "platform/reflect/class_builder.h"

namespace Mox::Dravel {
namespace {

// Named("HttpType") gives Mox.Dravel.HttpType, the full name under which scripts reach the type.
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
  // Both properties are given a getter and no setter; JsonContentType is copied into a string of
  // its own.
  reflect::Class<HttpManager>(Named(HttpManager::kTypeName), registry)
      .StaticProperty("DefaultTimeoutMs", [] { return HttpManager::DefaultTimeoutMs; })
      .StaticProperty("JsonContentType", [] { return std::string(HttpManager::JsonContentType); })
      .StaticMethod("Get", &HttpManager::Get)
      .StaticMethod("Post", &HttpManager::Post)
      .StaticMethod("PostJson", &HttpManager::PostJson)
      .StaticMethod("Put", &HttpManager::Put)
      .StaticMethod("PutJson", &HttpManager::PutJson);
}

// Payloads cross to scripts as byte strings, nil for none.
using ScriptDataCallback =
    std::function<void(std::uint32_t protoId, std::uint32_t cseq, std::uint32_t sseq,
                       std::optional<std::string> payload, std::uint32_t flag)>;

void RegisterNetworkManager(reflect::Registry& registry) {
  // The states reach the connect callback as plain ints, and these names give scripts something to
  // compare them with.
  reflect::Enum<EConnectionState>(Named("EConnectionState"), registry)
      .Value("Default", EConnectionState::Default)
      .Value("ConnectSuccess", EConnectionState::ConnectSuccess)
      .Value("SocketIsNull", EConnectionState::SocketIsNull)
      .Value("Disconnected", EConnectionState::Disconnected)
      .Value("ConnectError", EConnectionState::ConnectError)
      .Value("ReceiveError", EConnectionState::ReceiveError)
      .Value("SendError", EConnectionState::SendError)
      .Value("DataInvalid", EConnectionState::DataInvalid);
  // The singleton layer is registered as a type of its own, between Behaviour and NetworkManager,
  // because it is what carries instance.
  reflect::Class<MonoSingleton<NetworkManager>>(Named("MonoSingleton<NetworkManager>"), registry)
      .Base<engine::Behaviour>()
      .StaticProperty("instance", [] { return NetworkManager::instance(); });
  // Send and SetDataCallback are wrapped, since the manager works on byte vectors and scripts on
  // byte strings. cseq and isConnected have a getter only; scripts change the sequence number
  // through ResetCSeq.
  reflect::Class<NetworkManager>(Named(NetworkManager::kTypeName), registry)
      .Base<MonoSingleton<NetworkManager>>()
      .Method("Connect", &NetworkManager::Connect)
      .Method("Reconnect", &NetworkManager::Reconnect)
      .Method("Send",
              [](NetworkManager& manager, std::uint32_t msgId, std::optional<std::string> data) {
                // nil becomes a null pointer, which Send refuses with an exception; an empty
                // string is a valid, empty body.
                if (!data) return manager.Send(msgId, nullptr);
                // Send scrambles its input in place, so it gets a copy that may be changed.
                std::vector<std::uint8_t> bytes(data->begin(), data->end());
                return manager.Send(msgId, &bytes);
              })
      .Method("Process", &NetworkManager::Process)
      .Method("SetDataCallback",
              [](NetworkManager& manager, ScriptDataCallback callback) {
                // Passed on as empty, not wrapped: a lambda around an empty function would look
                // set and throw std::bad_function_call at the first message.
                if (!callback) {
                  manager.SetDataCallback(nullptr);
                  return;
                }
                manager.SetDataCallback([callback = std::move(callback)](
                                            std::uint32_t protoId, std::uint32_t cseq,
                                            std::uint32_t sseq, const ProtoPayload& payload,
                                            std::uint32_t flag) {
                  // Stays without a value for a message without a payload, so the script sees nil
                  // and not an empty string. The range copy keeps zero bytes inside the payload.
                  std::optional<std::string> bytes;
                  if (payload) bytes.emplace(payload->begin(), payload->end());
                  callback(protoId, cseq, sseq, std::move(bytes), flag);
                });
              })
      .Method("CloseSocket", &NetworkManager::CloseSocket)
      .Method("Reset", &NetworkManager::Reset)
      .Property("isConnected", &NetworkManager::isConnected)
      .Method("initProtoxs", &NetworkManager::initProtoxs)
      .StaticMethod("UpdateSpecialProtoId", &NetworkManager::UpdateSpecialProtoId)
      .Method("ResetCSeq", &NetworkManager::ResetCSeq)
      .Property("cseq", &NetworkManager::cseq)
      // Write-only for scripts: reading gives nil.
      .Property(
          "userId", [](const NetworkManager&) { return std::optional<std::int64_t>(); },
          &NetworkManager::SetUserId)
      .Field("openDecompress", &NetworkManager::openDecompress)
      .Field("supportDecompress", &NetworkManager::supportDecompress);
}

void RegisterPbGenerate(reflect::Registry& registry) {
  reflect::Class<MonoSingleton<PbGenerateManager>>(Named("MonoSingleton<PbGenerateManager>"),
                                                   registry)
      .Base<engine::Behaviour>()
      .StaticProperty("instance", [] { return PbGenerateManager::instance(); });
  // GeneratePbFile leaves out its third argument for scripts and passes none, while the finish
  // callback moves on to the manager.
  reflect::Class<PbGenerateManager>(Named(PbGenerateManager::kTypeName), registry)
      .Base<MonoSingleton<PbGenerateManager>>()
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
  RegisterNetworkManager(registry);
  RegisterPbGenerate(registry);
}

}  // namespace Mox::Dravel
