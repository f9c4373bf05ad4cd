#pragma once

// The entry object that the engine creates on "PersistRoot". Main thread only.
class Launcher {
 public:
  // The client version code: shown by the loading screen and read by the catalogue's
  // alternative id transform.
  static inline int Version = 1000;
};
