#pragma once

#include <memory>
#include <string>

#include "platform/engine/log.h"

namespace Mox::Dravel {

// The engine's log handler while the remote log is hooked: every entry goes to the remote log
// first, then unchanged to the handler that was installed before. Any thread; never throws
// from the forwarding.
class CustomLogHandler final : public engine::LogHandler {
 public:
  explicit CustomLogHandler(std::shared_ptr<engine::LogHandler> previous)
      : defaultLogHandler(std::move(previous)) {}

  void LogFormat(engine::LogType type, const engine::Object* context,
                 const std::string& message) override;
  void LogException(const std::string& exceptionType, const std::string& message,
                    const std::string& stackTrace, const engine::Object* context) override;

  const std::shared_ptr<engine::LogHandler> defaultLogHandler;
};

}  // namespace Mox::Dravel
