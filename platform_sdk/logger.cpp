/*
 * Both levels put the tag in front of the message and go out through the same engine log call.
 */
#include "platform_sdk/logger.h"

#include <string>

#include "platform/engine/log.h"

namespace CorvelFramework {

void Logger::i(std::string_view msg) {
  engine::Debug::Log(std::string(kTag) + std::string(msg));
}

void Logger::d(std::string_view msg) {
  engine::Debug::Log(std::string(kTag) + std::string(msg));
}

}  // namespace CorvelFramework
