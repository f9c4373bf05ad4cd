/*
 * Flattens log entries into single texts for the remote log, then hands the original arguments to
 * the wrapped handler.
 */
#include "diagnostics/custom_log_handler.h"

#include "diagnostics/real_time_log.h"

namespace Mox::Dravel {

void CustomLogHandler::LogFormat(engine::LogType type, const engine::Object* context,
                                 const std::string& message) {
  RealTimeLog::ForwardLine(type, message);
  defaultLogHandler->LogFormat(type, context, message);
}

void CustomLogHandler::LogException(const std::string& exceptionType, const std::string& message,
                                    const std::string& stackTrace, const engine::Object* context) {
  // Type and message are joined as "Type: message"; the stack follows on a new line, and an empty
  // stack adds no line break.
  std::string text = exceptionType + ": " + message;
  if (!stackTrace.empty()) text += "\n" + stackTrace;
  RealTimeLog::ForwardLine(engine::LogType::Error, text);
  defaultLogHandler->LogException(exceptionType, message, stackTrace, context);
}

}  // namespace Mox::Dravel
