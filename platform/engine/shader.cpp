/*
 * Keeps two process-wide tables: shader descriptions by name, and the keywords switched on
 * globally. Registering stores a description without making an object; the first Find creates one
 * in the current engine and caches its handle for later finds. Registering the name again or
 * calling Reset drops that handle.
 */
#include "platform/engine/shader.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/engine/engine.h"

namespace engine {
namespace {

struct KnownShader {
  Shader::Description description;
  Ref<Shader> found;
};

// Built on first use, so it is ready even for a call made during static initialisation. The
// transparent comparator lets a string_view be looked up without building a string.
std::map<std::string, KnownShader, std::less<>>& KnownShaders() {
  static std::map<std::string, KnownShader, std::less<>> shaders;
  return shaders;
}

std::set<std::string, std::less<>>& GlobalKeywords() {
  static std::set<std::string, std::less<>> keywords;
  return keywords;
}

}  // namespace

void Shader::Register(std::string name, Description description) {
  KnownShader& known = KnownShaders()[std::move(name)];
  known.description = std::move(description);
  // Without this, Find would keep answering with the object made from the old description.
  known.found = nullptr;
}

void Shader::Register(std::string name) {
  Register(std::move(name), Description{});
}

bool Shader::IsKnown(std::string_view name) {
  return KnownShaders().contains(name);
}

Shader* Shader::Find(std::string_view name) {
  auto known = KnownShaders().find(name);
  if (known == KnownShaders().end()) return nullptr;
  // A handle from an engine that is gone, or a destroyed shader, reads as none: make it anew.
  if (!known->second.found) {
    known->second.found =
        Engine::Current().CreateObject<Shader>(known->first, known->second.description);
  }
  return known->second.found.get();
}

void Shader::Reset() {
  KnownShaders().clear();
  GlobalKeywords().clear();
}

// A set does not count: enabling a keyword twice still takes one disable to switch it off.
void Shader::EnableKeyword(std::string_view keyword) {
  GlobalKeywords().emplace(keyword);
}

void Shader::DisableKeyword(std::string_view keyword) {
  if (auto found = GlobalKeywords().find(keyword); found != GlobalKeywords().end()) {
    GlobalKeywords().erase(found);
  }
}

bool Shader::IsKeywordEnabled(std::string_view keyword) {
  return GlobalKeywords().contains(keyword);
}

bool Shader::HasProperty(std::string_view property) const {
  return std::find(description_.properties.begin(), description_.properties.end(), property) !=
         description_.properties.end();
}

}  // namespace engine
