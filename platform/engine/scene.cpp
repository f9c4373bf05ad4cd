/*
 * Forwards the scene queries and the scene load to the current engine; no scene state is kept
 * here.
 */
#include "platform/engine/scene.h"

#include "platform/engine/engine.h"

namespace engine {

Scene* SceneManager::GetActiveScene() {
  return Engine::Current().activeScene();
}

void SceneManager::LoadScene(const std::string& name) {
  Engine::Current().LoadScene(name);
}

int SceneManager::sceneLoadCount() {
  return Engine::Current().sceneLoadCount();
}

}  // namespace engine
