/*
 * Applies the shared redirect limits to a libcurl easy handle, which has to happen before its
 * transfer starts.
 */
#include "platform/engine/http_transfer_rule.h"

#include <curl/curl.h>

namespace engine {

void HttpTransferRule::FollowRedirects(void* easy) {
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
}

}  // namespace engine
