#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/reflect/value.h"
#include "platform_sdk/config_records.h"

namespace CorvelFramework {

// The advert module ("ad_sdk"): one handler per SDK entry of its configuration, each sent the
// scripts' tracking events. Routed calls run on fresh instances, so the handlers are
// class-wide. Main thread only.
class CVAdvertModule {
 public:
  static constexpr std::string_view kTypeName = "CorvelFramework.CVAdvertModule";

  static CVAdvertModule& GetInstance();

  // Each entry's handler joins `handlers` (once, however often the SDK is set up) and gets its
  // parameters with the operator and game ids; an error ends the loop, logged.
  void init(const std::vector<SDK>& sdk_list);
  // Starts every handler, then re-sends the stored failed reports.
  void start();
  // Each handler gets the JSON object read afresh; an error ends the loop and is reported.
  void track(const std::string& param);

  static reflect::List handlers;

  // Forgets the handlers (tests).
  static void Reset() { handlers.clear(); }
};

}  // namespace CorvelFramework
