/*
 * Publishes the engine's log and quit calls in the given reflection registry, so that code holding
 * only the registry can reach them by name.
 */
#include "launcher/engine_service_types.h"

#include <string>

#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/reflect/class_builder.h"

namespace Mox::Dravel {

void RegisterEngineServiceTypes(reflect::Registry& registry) {
  using engine::Debug;
  // The lambdas fix each entry to a single string argument and pass the message on unchanged.
  reflect::Class<Debug>("engine.Debug", registry)
      .StaticMethod("Log", [](const std::string& message) { Debug::Log(message); })
      .StaticMethod("LogWarning", [](const std::string& message) { Debug::LogWarning(message); })
      .StaticMethod("LogError", [](const std::string& message) { Debug::LogError(message); });
  reflect::Class<engine::Application>("engine.Application", registry)
      .StaticMethod("Quit", &engine::Application::Quit)
      .StaticProperty("persistentDataPath", &engine::Application::persistentDataPath);
}

}  // namespace Mox::Dravel
