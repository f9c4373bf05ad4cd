#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/routine.h"
#include "platform/engine/web_request.h"
#include "platform/reflect/value.h"

namespace CorvelFramework {

// One role of a role list answer.
struct RoleData {
  std::optional<std::string> app_id;
  std::optional<std::string> uuid;
  std::optional<std::string> user_id;
  std::optional<std::string> server_id;
  std::optional<std::string> name;
  std::optional<std::string> op_group;
  std::optional<std::string> extend;
  std::int32_t level = 0;
  std::int32_t vip = 0;
  std::int32_t offline_time = 0;
};

// The game-server module ("server_sdk"): asks the game-server service for a player's roles on the
// servers of an operator group, with a signed GET on the routine host, and reports them as the
// "queryGameRoles" result. Routed calls run on fresh instances and read the settings of
// GetInstance. Main thread only.
class CVGServerModule {
 public:
  static constexpr std::string_view kTypeName = "CorvelFramework.CVGServerModule";
  static constexpr const char* kRolesPath = "server/roles";

  using TextCallback = std::function<void(std::int64_t code, const std::string& text)>;

  static CVGServerModule& GetInstance();

  // The settings from "server_url", "app_id" and "app_key"; a missing key stops there (logged).
  void init(const reflect::Map& param, const std::string& jar_name);
  void start() {}
  // A JSON text with "op_group" and "uuid"; always ends in exactly one result.
  void queryGameRoles(const std::string& param);

  static void CallBack(const std::string& func, std::int64_t ret,
                       const std::optional<std::string>& msg,
                       const std::optional<std::string>& result);
  // The answer's role list as JSON text, every RoleData member in order; Error without one.
  static std::string ConvertObj(const std::string& body);
  // GET domain/path?query (sorted, escaped); success(status, body) for a 2xx answer, else
  // failure(status, error).
  engine::Routine asyncHttpGet(std::string path, reflect::Map query, TextCallback success,
                               TextCallback failure);
  // The same GET, blocking for at most the SDK's request timeout: a request still running then
  // is disposed and fails with -1 and the engine's timeout text. Errors in the callbacks reach
  // the caller.
  void HttpGet(const std::string& path, const reflect::Map& query, const TextCallback& success,
               const TextCallback& failure);
  // A URL-encoded form POST to domain/path, blocking like HttpGet; an error on the way, in
  // either callback too, is failure(-1, message), and the failure callback runs at most once.
  void HttpPost(const std::string& path, const engine::WebRequest::Fields& form,
                TextCallback success, TextCallback failure);

  std::optional<std::string> domain;
  std::optional<std::string> app_id;
  std::optional<std::string> app_key;

  // Forgets the settings (tests).
  static void Reset();
};

}  // namespace CorvelFramework
