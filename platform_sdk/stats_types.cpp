/*
 * Registers the statistics and advert classes, each as a module, a record and an uploader, with a
 * persistence pipeline on the statistics side. Members with fixed names are listed by hand, while
 * the fields of the two records come from tables that the record classes supply, so a field added
 * to such a table is registered without a change here. RegisterStatsTypes runs both groups and has
 * no guard against a second call; RegisterSdkTypes provides that.
 */
#include "platform_sdk/stats_types.h"

#include <string>
#include <variant>

#include "platform/reflect/class_builder.h"
#include "platform_sdk/ad_log.h"
#include "platform_sdk/base_log_event.h"
#include "platform_sdk/cv_advert_http.h"
#include "platform_sdk/cv_advert_module.h"
#include "platform_sdk/cv_stat_http.h"
#include "platform_sdk/cv_stats_module.h"
#include "platform_sdk/log_persistence_controller.h"

namespace CorvelFramework {

namespace {

void RegisterStatistics(reflect::Registry& registry) {
  using M = CVStatsModule;
  reflect::Class<M>(std::string(M::kTypeName), registry)
      .Constructor<>()
      .StaticMethod("GetInstance", []() -> M& { return M::GetInstance(); })
      .StaticField("handler", &M::handler)
      .StaticField("ServerD", &M::ServerD)
      .Method("init", &M::init)
      .Method("start", &M::start)
      .Method("updateBaseServer", &M::updateBaseServer)
      .Method("report", &M::report)
      .Method("reportOnce", &M::reportOnce);
  using E = BaseLogEvent;
  // Kept in a named variable, unlike the chains around it, because the loop below goes on adding
  // fields to the same class.
  reflect::Class<E> event(std::string(E::kTypeName), registry);
  event.Constructor<>()
      .StaticMethod("GetLogInfoObject", &E::GetLogInfoObject)
      .Method("SetInfoObject", &E::SetInfoObject)
      .Method("ToDictionary", &E::ToDictionary);
  for (const auto& [name, member] : E::Members()) {
    // Each table entry holds a variant of member pointers, since the fields differ in type. visit
    // calls the generic lambda with the actual pointer type, which Field needs. The capture name =
    // name makes a plain variable of the structured binding, which C++17 does not let a lambda
    // capture directly.
    std::visit([&, name = name](auto field) { event.Field(name, field); }, member);
  }
  using P = LogPersistenceController;
  reflect::Class<P>(std::string(P::kTypeName), registry)
      .StaticProperty("Instance", []() -> P& { return P::Instance(); })
      .Method("BackupToLocal", &P::BackupToLocal)
      .Method("StartLog", &P::StartLog);
  using H = CVStatHttp;
  reflect::Class<H>(std::string(H::kTypeName), registry)
      .StaticField("domain", &H::domain)
      .StaticField("app_id", &H::app_id)
      .StaticField("secret", &H::secret)
      .StaticMethod("setDomain", &H::setDomain)
      .StaticMethod("setAppid", &H::setAppid)
      .StaticMethod("setSecret", &H::setSecret);
}

void RegisterAdverts(reflect::Registry& registry) {
  using M = CVAdvertModule;
  reflect::Class<M>(std::string(M::kTypeName), registry)
      .Constructor<>()
      .StaticMethod("GetInstance", []() -> M& { return M::GetInstance(); })
      .StaticField("handlers", &M::handlers)
      .Method("init", &M::init)
      .Method("start", &M::start)
      .Method("track", &M::track);
  using H = CVAdvertHttp;
  reflect::Class<H>(std::string(H::kTypeName), registry)
      .StaticField("domain", &H::domain)
      .StaticField("app_id", &H::app_id)
      .StaticField("secret", &H::secret)
      .StaticField("FailedReports", &H::FailedReports)
      .StaticMethod("setDomain", &H::setDomain)
      .StaticMethod("setAppid", &H::setAppid)
      .StaticMethod("setSecret", &H::setSecret)
      .StaticMethod("DisableRetry", &H::DisableRetry);
  using A = AdLog;
  reflect::Class<A> log(std::string(A::kTypeName), registry);
  log.Constructor<>()
      .StaticMethod("FromJson", &A::FromJson)
      .Method("ToDictionary", &A::ToDictionary);
  for (const A::Property& property : A::Properties()) {
    // Works like the event loop above, but property is an ordinary loop variable, so capturing it
    // by reference is enough. The lambda runs at once, within the same pass.
    std::visit([&](auto member) { log.Field(property.name, member); }, property.member);
  }
}

}  // namespace

void RegisterStatsTypes(reflect::Registry& registry) {
  RegisterStatistics(registry);
  RegisterAdverts(registry);
}

}  // namespace CorvelFramework
