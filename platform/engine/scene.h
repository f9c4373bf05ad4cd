#pragma once

#include <string>

namespace engine {

// A loaded scene. The engine has the active scene and the scene of objects kept across scene
// loads; loading a scene destroys every object of the active one.
struct Scene {
  std::string name;
  int handle = 0;
  bool keptAcrossLoads = false;
};

class SceneManager {
 public:
  static Scene* GetActiveScene();
  // Destroys the active scene's objects at once and makes an empty scene of that name active.
  static void LoadScene(const std::string& name);
  static int sceneLoadCount();
};

}  // namespace engine
