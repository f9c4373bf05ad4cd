/*
 * Checks the path text for a small hierarchy against a table of roots and splitters, including the
 * object as its own root, a root that is no ancestor, and no root.
 */
#include "effects/transform_extension.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"

namespace Vexel {
namespace {

TEST(TransformExtensionTest, GetRouteIsThePathBelowTheRootParent) {
  engine::Engine engine;
  engine::GameObject* top = engine::GameObject::Create("top");
  engine::GameObject* child = engine::GameObject::Create("child");
  engine::GameObject* grandchild = engine::GameObject::Create("grandchild");
  engine::GameObject* other = engine::GameObject::Create("other");
  // Only top, child and grandchild are linked; other stays outside, so a walk up from grandchild
  // never meets it and runs to the top.
  child->transform()->SetParent(top->transform());
  grandchild->transform()->SetParent(child->transform());

  struct Case {
    engine::GameObject* object;
    engine::GameObject* rootParent;
    const char* splitter;
    std::string route;
  } cases[] = {
      {child, top, "/", "child"},
      {grandchild, top, "/", "child/grandchild"},
      {grandchild, top, ".", "child.grandchild"},
      {grandchild, child, "/", "grandchild"},
      {top, top, "/", ""},
      {grandchild, other, "/", "top/child/grandchild"},
      {grandchild, nullptr, "/", "top/child/grandchild"},
  };
  for (const Case& c : cases) {
    // A case without a root hands null on, so transform() must not be called for it.
    const engine::Transform* root = c.rootParent ? c.rootParent->transform() : nullptr;
    EXPECT_EQ(TransformExtension::GetRoute(*c.object->transform(), root, c.splitter), c.route)
        << c.object->name() << " below " << (c.rootParent ? c.rootParent->name() : "none");
  }
}

}  // namespace
}  // namespace Vexel
