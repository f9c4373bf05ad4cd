/*
 * Reads the nested cause's message and the recorded stack trace out of a caught exception.
 */
#include "platform_sdk/error_text.h"

#include "platform/engine/traced_exception.h"

namespace CorvelFramework {

std::string CauseMessage(const std::exception& error) {
  try {
    std::rethrow_if_nested(error);
  } catch (const std::exception& inner) {
    if (*inner.what() != '\0') return inner.what();
  } catch (...) {
  }
  // Reached when nothing is nested, the inner message is empty or the inner object is no
  // std::exception.
  return error.what();
}

std::string StackTraceOf(const std::exception& error) {
  const auto* traced = dynamic_cast<const engine::TracedException*>(&error);
  return traced != nullptr ? traced->stackTrace() : std::string();
}

}  // namespace CorvelFramework
