#pragma once

namespace engine {

// The one rule for every HTTP transfer of the engine, whole or streamed: redirects are followed
// for a few hops and only to http and https, and a final status outside 200-299 is a failure, so
// that a redirect page or an error page is never taken for the content asked for.
struct HttpTransferRule {
  static constexpr long kMaxRedirects = 5;

  static bool IsSuccessStatus(long status) { return status >= 200 && status < 300; }
  // Sets the redirect options on a libcurl easy handle (a CURL*).
  static void FollowRedirects(void* easy);
};

}  // namespace engine
