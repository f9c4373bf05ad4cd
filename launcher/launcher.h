#pragma once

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
};
