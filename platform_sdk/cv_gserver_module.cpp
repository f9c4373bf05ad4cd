/*
 * Asks the game server for a player's roles and offers blocking GET and POST calls on the same
 * configured domain. init stores domain, app id and key in the shared instance; queryGameRoles
 * checks its parameters, signs the query and starts asyncHttpGet on the routine host. The answer
 * goes through ConvertObj, and success and failure alike leave through Roles and CallBack to the
 * module manager. init has to come first, since a query without the three settings is answered
 * with -1 and sends nothing.
 */
#include "platform_sdk/cv_gserver_module.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <memory>

#include "platform/reflect/error.h"
#include "platform_sdk/corvel_types.h"
#include "platform_sdk/cv_coroutine_starter.h"
#include "platform_sdk/cv_module_manager.h"
#include "platform_sdk/cv_request.h"
#include "platform_sdk/cv_util.h"
#include "platform_sdk/integer_conversion.h"
#include "platform_sdk/logger.h"
#include "platform_sdk/request_callbacks.h"
#include "platform_sdk/result_text.h"
#include "platform_sdk/text_form.h"

namespace CorvelFramework {
namespace {

using CorvelBasecore::CVUtil;
using Json = nlohmann::ordered_json;

std::string RequiredText(const reflect::Map& param, const char* key) {
  const reflect::Value* value = param.Find(key);
  if (value == nullptr) throw reflect::Error(std::string("no \"") + key + "\" in the parameters");
  return TextForm(*value);
}

void Roles(std::int64_t ret, const std::optional<std::string>& msg,
           const std::optional<std::string>& result) {
  CVGServerModule::CallBack(CorvelFunc::FUNC_GS_QUERY_ROLES, ret, msg, result);
}

// A missing key and a JSON null both give null, so the key still appears in the converted role.
Json RoleText(const Json& role, const char* key) {
  if (!role.contains(key) || role[key].is_null()) return nullptr;
  return TextForm(role[key]);
}

// Here a missing key or a null counts as 0, because the numeric members have no empty state.
std::int32_t RoleNumber(const Json& role, const char* key) {
  if (!role.contains(key) || role[key].is_null()) return 0;
  return ToInt32(FromJson(role[key]));
}

// The slash is added here, so neither the domain should end with one nor the path begin with one;
// otherwise the address gets two in a row.
std::string Address(const std::optional<std::string>& domain, const std::string& path) {
  return domain.value_or("") + "/" + path;
}

std::string Address(const std::optional<std::string>& domain, const std::string& path,
                    const reflect::Map& query) {
  return Address(domain, path) + "?" + CVUtil::AssembleParam(query, true).value_or("");
}

}  // namespace

CVGServerModule& CVGServerModule::GetInstance() {
  static CVGServerModule instance;
  return instance;
}

void CVGServerModule::Reset() {
  // Assigning a fresh object keeps references from GetInstance valid while emptying the settings.
  GetInstance() = CVGServerModule();
}

void CVGServerModule::init(const reflect::Map& param, const std::string& /*jar_name*/) {
  try {
    // The settings are stored one by one: when app_id is missing, the new domain is already in
    // place, while app_id and app_key stay as they were.
    domain = RequiredText(param, "server_url");
    app_id = RequiredText(param, "app_id");
    app_key = RequiredText(param, "app_key");
  } catch (const std::exception& error) {
    Logger::i(std::string("server_sdk param handler:") + error.what());
  }
}

void CVGServerModule::queryGameRoles(const std::string& param) {
  try {
    const Json json = Json::parse(param);
    if (!json.is_object()) throw reflect::Error("the parameters are not a JSON object");
    if (!json.contains("op_group")) return Roles(-1, "缺少op_group参数，请检查", std::nullopt);
    if (!json.contains("uuid")) return Roles(-1, "缺少uuid参数，请检查", std::nullopt);
    CVGServerModule& module = GetInstance();
    // Since init can stop halfway, having a domain does not prove that the other two are set.
    if (!module.domain || !module.app_id || !module.app_key) {
      return Roles(-1, "server_sdk is not configured", std::nullopt);
    }
    // Read once and used for both the query and the signature; two readings could fall in
    // different seconds and the signature would not match.
    const std::string timestamp = CVUtil::GetTimestamp();
    reflect::Map query;
    query.Set("uuid", TextForm(json["uuid"]));
    query.Set("op_group", TextForm(json["op_group"]));
    query.Set("app_id", *module.app_id);
    query.Set("timestamp", timestamp);
    // Signs the raw, unescaped text in exactly this order, for example "app_id=game
    // 1&timestamp=1700000000".
    query.Set("sign", CVUtil::BASE64HMACSHA256(
                          "app_id=" + *module.app_id + "&timestamp=" + timestamp, *module.app_key));
    // Runs on the shared instance, not on the object this call came in on, because the routine
    // reads domain through its object and goes on after this method has returned.
    CVCoroutineStarterManager::Init()->StartCoroutine(module.asyncHttpGet(
        kRolesPath, std::move(query),
        [](std::int64_t, const std::string& body) {
          // A body that ConvertObj rejects has to be turned into a result here; otherwise the
          // error would escape into the routine and the caller would get no answer.
          try {
            Roles(200, "成功", ConvertObj(body));
          } catch (const std::exception& error) {
            Roles(-1, error.what(), std::nullopt);
          }
        },
        [](std::int64_t, const std::string& error) { Roles(-1, error, std::nullopt); }));
  } catch (const std::exception& error) {
    Roles(-1, error.what(), std::nullopt);
  }
}

void CVGServerModule::CallBack(const std::string& func, std::int64_t ret,
                               const std::optional<std::string>& msg,
                               const std::optional<std::string>& result) {
  CVModuleManager::instance().callback(CorvelModule::MODULE_GSERVER, func,
                                       ResultText(ret, result, msg, NullMsg::Omit));
}

std::string CVGServerModule::ConvertObj(const std::string& body) {
  const Json answer = Json::parse(body);
  if (!answer.is_object() || !answer.contains("data")) throw reflect::Error("no role data");
  // Taking the text form and parsing it again accepts "data" both as an object and as a string
  // that holds JSON.
  const Json data = Json::parse(TextForm(answer["data"]));
  if (!data.is_object() || !data.contains("roles") || !data["roles"].is_array()) {
    throw reflect::Error("the role data has no roles list");
  }
  Json roles = Json::array();
  for (const Json& role : data["roles"]) {
    // One malformed entry fails the whole list instead of being dropped silently.
    if (!role.is_object()) throw reflect::Error("a role is not an object");
    Json item;
    // ordered_json keeps insertion order, so the order of this list and the next is the order of
    // the keys in the output.
    for (const char* key :
         {"app_id", "uuid", "user_id", "server_id", "name", "op_group", "extend"}) {
      item[key] = RoleText(role, key);
    }
    for (const char* key : {"level", "vip", "offline_time"}) item[key] = RoleNumber(role, key);
    roles.push_back(std::move(item));
  }
  // Invalid UTF-8 in a name is replaced; the default handler would throw and lose the whole list.
  return roles.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Path, query and callbacks are taken by value because they must live in the routine across the
// co_await, after the caller's own variables are gone.
engine::Routine CVGServerModule::asyncHttpGet(std::string path, reflect::Map query,
                                              TextCallback success, TextCallback failure) {
  auto request = CVRequest::Get(Address(domain, path, query));
  co_await CVRequest::Send(*request);
  if (CVRequest::Succeeded(*request)) {
    if (success) success(request->responseCode(), request->text());
  } else if (failure) {
    failure(request->responseCode(), request->error());
  }
  request->Dispose();
}

void CVGServerModule::HttpGet(const std::string& path, const reflect::Map& query,
                              const TextCallback& success, const TextCallback& failure) {
  // The request's destructor disposes it when a callback raises.
  auto request = CVRequest::Get(Address(domain, path, query));
  const bool done = CVRequest::SendAndWait(*request);
  ReportRequest(*request, done, success, failure);
  request->Dispose();
}

void CVGServerModule::HttpPost(const std::string& path, const engine::WebRequest::Fields& form,
                               TextCallback success, TextCallback failure) {
  auto request = CVRequest::FormPost(Address(domain, path), form);
  // Both failure paths below share this object, which is what holds the callback to one run.
  // failure is moved from here, so use fail from now on.
  OnceFailure fail(std::move(failure), "server_sdk request failure handler:");
  bool done = false;
  // Turns an error raised while sending into failure(-1, message), where HttpGet lets it reach the
  // caller.
  try {
    done = CVRequest::SendAndWait(*request);
  } catch (const std::exception& error) {
    fail(-1, error.what());
    request->Dispose();
    return;
  }
  ReportRequestGuarded(*request, done, success, fail);
}

}  // namespace CorvelFramework
