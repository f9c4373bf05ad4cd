#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/framework_delegates.h"

namespace Mox::Dravel {

// Which routine sends a request and its retries.
enum class HttpType : std::int32_t { Get = 0, Post = 1, Put = 2 };

// One request of HttpManager, shared by all its attempts. Main thread only.
struct HttpPack {
  Mox::Dravel::HttpType HttpType = Mox::Dravel::HttpType::Get;
  // The body of a POST or PUT, sent as its UTF-8 bytes; none when the caller gave none.
  std::optional<std::string> SendData;
  std::string Url;
  // Not set on the request when empty.
  std::string ContentType;
  std::int32_t RetryTimes = 0;
  std::int32_t RetryCount = 0;
  // Of each attempt, in whole seconds; 0 means none.
  std::int32_t Timeout = 0;
  ActionHttpData Callback;
};

}  // namespace Mox::Dravel
