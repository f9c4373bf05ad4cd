#pragma once

#include <string>
#include <string_view>

#include "core/singleton_behaviour.h"

// The entry object that the engine creates on "PersistRoot"; here only the version code and
// its role as the host of frame-stepped routines (the pre-download queue's pauses). Main thread
// only.
class Launcher : public Mox::Dravel::SingletonBehaviour<Launcher> {
 public:
  static constexpr std::string_view kTypeName = "Launcher";

  // The client version code: shown by the loading screen and read by the catalogue's
  // alternative id transform.
  static inline int Version = 1000;
  // The crash-reporting application id: a setting of 10 lower-case hex digits.
  static inline std::string crashReporterAppId = "0000000000";

  // Set when the platform SDK reported a successful initialisation; scripts read it.
  bool hasSDKInit = false;

  // Starts the crash-reporting SDK (debug mode off, unhandled exceptions handled); from then on
  // the script error channel reports to it.
  void InitCrashReporter();
};
