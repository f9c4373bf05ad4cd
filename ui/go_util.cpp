/*
 * Moves, turns, scales, re-parents and finds transforms for callers that may hold none or a
 * destroyed one. The transform setters test engine::Alive first and return silently; the reset
 * methods pass zero or one to the matching setter and so inherit that test. Position access goes
 * through PositionOf and Place, which pick world or local space from the same flag.
 */
#include "ui/go_util.h"

#include <stdexcept>

#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "ui/toolkit/g_object.h"

namespace Mox::Dravel {
namespace {

engine::Vector3 PositionOf(const engine::Transform& trans, bool isWorldPos) {
  return isWorldPos ? trans.position() : trans.localPosition();
}

void Place(engine::Transform& trans, engine::Vector3 position, bool isWorldPos) {
  if (isWorldPos) {
    trans.SetPosition(position);
  } else {
    trans.SetLocalPosition(position);
  }
}

// Depth-first search below trans, which is not itself compared. An inactive child is skipped with
// everything under it, so an active object below an inactive one is not found.
engine::Transform* FindActive(engine::Transform* trans, const std::string& name) {
  for (engine::Transform* child : trans->children()) {
    if (!child->gameObject()->activeSelf()) continue;
    // Tested before its own children, so a parent wins over a descendant of the same name.
    if (child->gameObject()->name() == name) return child;
    if (engine::Transform* found = FindActive(child, name)) return found;
  }
  return nullptr;
}

}  // namespace

engine::Transform* GoUtil::TransformOf(engine::GameObject* go) {
  return engine::Alive(go) ? go->transform() : nullptr;
}

void GoUtil::SetPosition(engine::Transform* trans, engine::Vector3 position, bool isWorldPos) {
  if (engine::Alive(trans)) Place(*trans, position, isWorldPos);
}

void GoUtil::SetPosition(Loomkit::GObject* go, float x, float y, float z) {
  if (go != nullptr) go->SetPosition(x, y, z);
}

void GoUtil::SetX(engine::Transform* trans, float value, bool isWorldPos) {
  if (!engine::Alive(trans)) return;
  // Reads and writes in the same space, so the other two coordinates survive: world (10, 2, 0)
  // with x set to 12 becomes (12, 2, 0).
  engine::Vector3 position = PositionOf(*trans, isWorldPos);
  position.x = value;
  Place(*trans, position, isWorldPos);
}

void GoUtil::SetY(engine::Transform* trans, float value, bool isWorldPos) {
  if (!engine::Alive(trans)) return;
  engine::Vector3 position = PositionOf(*trans, isWorldPos);
  position.y = value;
  Place(*trans, position, isWorldPos);
}

void GoUtil::SetZ(engine::Transform* trans, float value, bool isWorldPos) {
  if (!engine::Alive(trans)) return;
  engine::Vector3 position = PositionOf(*trans, isWorldPos);
  position.z = value;
  Place(*trans, position, isWorldPos);
}

void GoUtil::ResetPosition(engine::Transform* trans, bool isWorldPos) {
  SetPosition(trans, {}, isWorldPos);
}

void GoUtil::SetEulerAngles(engine::Transform* trans, engine::Vector3 angles, bool isWorldPos) {
  if (!engine::Alive(trans)) return;
  if (isWorldPos) {
    trans->SetEulerAngles(angles);
  } else {
    trans->SetLocalEulerAngles(angles);
  }
}

void GoUtil::ResetEulerAngles(engine::Transform* trans, bool isWorldPos) {
  SetEulerAngles(trans, {}, isWorldPos);
}

void GoUtil::SetScale(engine::Transform* trans, engine::Vector3 scale) {
  if (engine::Alive(trans)) trans->SetLocalScale(scale);
}

void GoUtil::ResetScale(engine::Transform* trans) {
  SetScale(trans, engine::Vector3::one());
}

void GoUtil::SetParent(engine::Transform* trans, engine::Transform* parent,
                       bool worldPositionStays) {
  // A null or destroyed parent leaves trans where it is, so this cannot detach a transform.
  if (engine::Alive(trans) && engine::Alive(parent)) trans->SetParent(parent, worldPositionStays);
}

engine::Transform* GoUtil::GetTransform(engine::GameObject* go, const std::string& name) {
  if (!engine::Alive(go)) return nullptr;
  // The start object matches even when it is inactive; the active test applies to what lies below
  // it.
  if (go->name() == name) return go->transform();
  return FindActive(go->transform(), name);
}

void GoUtil::initTransform(engine::GameObject* go) {
  // Throws where the setters return silently. The scale is left as it is.
  if (!engine::Alive(go)) throw std::invalid_argument("GoUtil.initTransform: no object");
  go->transform()->SetLocalPosition({});
  go->transform()->SetLocalRotation(engine::Quaternion::identity());
}

void GoUtil::setActive(engine::Transform* trans, bool active) {
  if (engine::Alive(trans)) trans->gameObject()->SetActive(active);
}

}  // namespace Mox::Dravel
