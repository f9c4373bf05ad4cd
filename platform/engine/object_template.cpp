/*
 * Turns a JSON description into a tree of template objects in two passes. The first walks the
 * description depth first, creating each object, its components and then its children, and only
 * notes down fields that refer to other objects. The second looks those references up once the
 * whole tree exists. Problems in either pass travel as exceptions to ObjectTemplate::Build, which
 * destroys what was made and returns the message as the error.
 */
#include "platform/engine/object_template.h"

#include <stdexcept>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/format.h"
#include "platform/engine/json_fields.h"
#include "platform/engine/transform.h"
#include "platform/reflect/access.h"
#include "platform/reflect/convert.h"

namespace engine {
namespace {

using nlohmann::json;

// A description that cannot be built: the builder turns it into the result's error.
struct TemplateError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A reference field waiting for the tree to be complete: the component to write to, the member to
// set, and the path to look up from the root.
struct PendingReference {
  reflect::Value target;
  std::string member;
  std::string path;
};

Vector3 ReadVector3(const json& value, const char* what) {
  if (value.is_array() && value.size() == 3) {
    return {value[0].get<float>(), value[1].get<float>(), value[2].get<float>()};
  }
  // Members left out read as 0, so {"y": 1} gives (0, 1, 0). Component fields differ: there the
  // members left out keep their current values.
  if (value.is_object()) {
    return {value.value("x", 0.0f), value.value("y", 0.0f), value.value("z", 0.0f)};
  }
  throw TemplateError(std::string(what) + " must be [x, y, z] or an object of x, y and z");
}

// Four numbers are used as quaternion components as they are, without normalizing. Other shapes go
// through ReadVector3, which rejects what it cannot read.
Quaternion ReadRotation(const json& value) {
  if (value.is_array() && value.size() == 4) {
    return {value[0].get<float>(), value[1].get<float>(), value[2].get<float>(),
            value[3].get<float>()};
  }
  return Quaternion::Euler(ReadVector3(value, "rotation"));
}

class Builder {
 public:
  Builder(const reflect::Registry& registry, AssetResolver resolveAsset) : registry_(registry) {
    rules_.resolveAsset = std::move(resolveAsset);
    // The callback captures this, so a Builder must not be copied or moved while its rules are in
    // use.
    rules_.reference = [this](const reflect::Value& target, const std::string& member,
                              const std::string& path) {
      references_.push_back({target, member, path});
    };
  }

  GameObject* BuildTree(const json& description, Transform* parent) {
    if (!description.is_object()) throw TemplateError("an object description must be an object");
    GameObject* object = GameObject::CreateTemplate(description.value("name", "GameObject"));
    // Only the first call, the outermost, sets the root. It is set before the steps below can
    // throw, so a failed build can still find the tree to destroy.
    if (root_ == nullptr) root_ = object;
    Transform* transform = object->transform();
    // Attached before its own values are read, so that destroying the root also takes a child that
    // fails halfway.
    if (parent != nullptr) transform->SetParent(parent, false);
    object->SetLayer(description.value("layer", 0));
    if (description.contains("position")) {
      transform->SetLocalPosition(ReadVector3(description["position"], "position"));
    }
    if (description.contains("rotation")) {
      transform->SetLocalRotation(ReadRotation(description["rotation"]));
    }
    if (description.contains("scale")) {
      transform->SetLocalScale(ReadVector3(description["scale"], "scale"));
    }
    for (const json& component : description.value("components", json::array())) {
      AddComponent(object, component);
    }
    for (const json& child : description.value("children", json::array())) {
      BuildTree(child, transform);
    }
    // Activity last, so an inactive parent does not hide how its children were described.
    object->SetActive(description.value("active", true));
    return object;
  }

  // Runs after BuildTree has returned for the root, because a component may name an object
  // described later: a reference to "arm/hand" on the root is read before "arm" exists. Paths
  // start at the root, not at the object that holds the component.
  void ResolveReferences() {
    for (const PendingReference& reference : references_) {
      Transform* found =
          reference.path.empty() ? root_->transform() : root_->transform()->Find(reference.path);
      if (found == nullptr) {
        throw TemplateError(Format("{0}: no object at \"{1}\"", reference.member, reference.path));
      }
      if (!SetToFirstAccepted(reference, found->gameObject())) {
        throw TemplateError(
            Format("{0}: nothing at \"{1}\" fits the field", reference.member, reference.path));
      }
    }
  }

  GameObject* root() const { return root_; }

 private:
  void AddComponent(GameObject* object, const json& description) {
    const std::string typeName = description.value("type", "");
    const reflect::Type* type = registry_.Find(typeName);
    if (type == nullptr) throw TemplateError(Format("unknown component type \"{0}\"", typeName));
    if (!type->CanMakeShared()) {
      throw TemplateError(Format("{0} has no parameterless constructor", typeName));
    }
    reflect::ObjectRef made = type->MakeShared();
    // The result is null for a type that does not derive from Component. Otherwise the shared_ptr
    // made below points at the Component part but shares made.owner's count, so the whole object
    // is freed once.
    auto* component = static_cast<Component*>(type->UpcastTo(made.pointer, typeid(Component)));
    if (component == nullptr) throw TemplateError(Format("{0} is not a component", typeName));
    object->AddComponent(std::shared_ptr<Component>(made.owner, component));
    const reflect::Value target(made);
    const json fields = description.value("fields", json::object());
    for (const auto& [name, value] : fields.items()) {
      ApplyJsonField(target, name, value, rules_);
    }
  }

  // Offers the object itself first, then its components in order, and stops at the first one the
  // field accepts. A Ref<Transform> field thus turns down the GameObject and takes its Transform.
  // Components whose dynamic type is not registered are passed over.
  bool SetToFirstAccepted(const PendingReference& reference, GameObject* object) {
    std::vector<reflect::Value> candidates{reflect::Value(reflect::Reference(object, registry_))};
    for (const auto& component : object->components()) {
      if (registry_.FindDynamic(*component) != nullptr) {
        candidates.emplace_back(reflect::Reference(component.get(), registry_));
      }
    }
    for (const reflect::Value& candidate : candidates) {
      if (reflect::Set(reference.target, reference.member, candidate)) return true;
    }
    return false;
  }

  const reflect::Registry& registry_;
  JsonFieldRules rules_;
  GameObject* root_ = nullptr;
  std::vector<PendingReference> references_;
};

}  // namespace

ObjectTemplate::Result ObjectTemplate::BuildFromText(std::string_view jsonText,
                                                     const reflect::Registry& registry,
                                                     AssetResolver resolveAsset) {
  // With exceptions switched off, a syntax error comes back as a discarded value, reported before
  // a Builder exists.
  json description = json::parse(jsonText, nullptr, false);
  if (description.is_discarded()) return {nullptr, "object template: not valid JSON"};
  return Build(description, registry, std::move(resolveAsset));
}

ObjectTemplate::Result ObjectTemplate::Build(const json& description,
                                             const reflect::Registry& registry,
                                             AssetResolver resolveAsset) {
  Builder builder(registry, std::move(resolveAsset));
  try {
    GameObject* root = builder.BuildTree(description, nullptr);
    builder.ResolveReferences();
    return {root, {}};
  } catch (const std::exception& error) {
    if (builder.root() != nullptr) Engine::Current().DestroyImmediate(builder.root());
    return {nullptr, std::string("object template: ") + error.what()};
  }
}

}  // namespace engine
