/*
 * Tests toolkit objects through their public calls: relations and groups, button, loader,
 * textures, graph, window and fonts. The relation and group tests build small trees in memory from
 * Box, change a target and read the follower's position, size or relationOffset straight away,
 * without running a frame. Tests that need assets write them first and then call PackAndStart, and
 * those that use a package go on to AddPackage before they create an object or set a url. Engine
 * objects whose destruction matters are watched through engine::Ref, which turns false when the
 * object is gone.
 */
#include "ui/toolkit/relations.h"

#include <gtest/gtest.h>

#include "platform/engine/resources.h"
#include "ui/toolkit/font_manager.h"
#include "ui/toolkit/g_button.h"
#include "ui/toolkit/g_graph.h"
#include "ui/toolkit/g_group.h"
#include "ui/toolkit/g_image.h"
#include "ui/toolkit/g_loader.h"
#include "ui/toolkit/g_root.h"
#include "ui/toolkit/g_text_field.h"
#include "ui/toolkit/go_wrapper.h"
#include "ui/toolkit/n_texture.h"
#include "ui/toolkit/ui_test_content.h"
#include "ui/toolkit/window.h"

namespace Loomkit {
namespace {

using testing::UIContentTest;

class ToolkitObjectsTest : public UIContentTest {
 protected:
  static std::shared_ptr<GGraph> Box(float x, float y, float width, float height) {
    auto box = std::make_shared<GGraph>();
    box->SetXY(x, y);
    box->SetSize(width, height);
    return box;
  }
};

TEST_F(ToolkitObjectsTest, RelationsFollowATargetsMoveAndResize) {
  struct Case {
    RelationType type;
    engine::Vector2 afterMove;    // the target moves by (10, 20)
    engine::Vector2 afterResize;  // then grows by (40, 60)
    engine::Vector2 size;
  };
  // Worked through for Center: x is 100 + 10 from the move + 40 / 2 from the growth = 130. Bottom
  // takes the whole growth, 100 + 20 + 60 = 180, and Size turns 30 x 30 into 70 x 90 without
  // moving the follower.
  const Case cases[] = {
      {RelationType::Left, {110, 100}, {110, 100}, {30, 30}},
      {RelationType::Center, {110, 100}, {130, 100}, {30, 30}},
      {RelationType::Right, {110, 100}, {150, 100}, {30, 30}},
      {RelationType::Top, {100, 120}, {100, 120}, {30, 30}},
      {RelationType::Middle, {100, 120}, {100, 150}, {30, 30}},
      {RelationType::Bottom, {100, 120}, {100, 180}, {30, 30}},
      {RelationType::Width, {100, 100}, {100, 100}, {70, 30}},
      {RelationType::Height, {100, 100}, {100, 100}, {30, 90}},
      {RelationType::Size, {100, 100}, {100, 100}, {70, 90}},
  };
  for (const Case& c : cases) {
    auto parent = std::make_shared<GComponent>();
    auto target = Box(0, 0, 50, 50);
    auto follower = Box(100, 100, 30, 30);
    parent->AddChild(target);
    parent->AddChild(follower);
    follower->AddRelation(target, c.type);
    target->SetXY(10, 20);
    EXPECT_EQ((engine::Vector2{follower->x(), follower->y()}), c.afterMove) << int(c.type);
    target->SetSize(90, 110);
    EXPECT_EQ((engine::Vector2{follower->x(), follower->y()}), c.afterResize) << int(c.type);
    EXPECT_EQ(follower->size(), c.size) << int(c.type);
  }
}

TEST_F(ToolkitObjectsTest, RelationToTheParentFollowsItsSizeNotItsMoves) {
  auto parent = std::make_shared<GComponent>();
  parent->SetSize(100, 100);
  auto child = Box(80, 0, 20, 20);
  parent->AddChild(child);
  // The child's right edge starts on the parent's, 80 + 20 = 100, and Right keeps that gap of 0.
  // The parent's move leaves x alone, as x is relative to the parent; growing by 50 gives 130.
  child->AddRelation(parent, RelationType::Right);
  parent->SetXY(50, 50);
  EXPECT_EQ(child->x(), 80);
  parent->SetSize(150, 100);
  EXPECT_EQ(child->x(), 130);
  // A disposed target is let go of.
  parent->Dispose();
  // The child is still held by the local pointer, so its relations can be read after the parent is
  // disposed.
  EXPECT_TRUE(child->relations().isEmpty());
}

TEST_F(ToolkitObjectsTest, GroupMovesItsMembers) {
  auto parent = std::make_shared<GComponent>();
  auto group = std::make_shared<GGroup>();
  auto a = Box(0, 0, 10, 10);
  auto b = Box(30, 5, 10, 10);
  auto outsider = Box(60, 0, 10, 10);
  // The casts give the braced list a single element type, without which the range-for could not
  // deduce it.
  for (const auto& child :
       {std::static_pointer_cast<GObject>(group), std::static_pointer_cast<GObject>(a),
        std::static_pointer_cast<GObject>(b), std::static_pointer_cast<GObject>(outsider)}) {
    parent->AddChild(child);
  }
  a->SetGroup(group);
  b->SetGroup(group);
  // The group starts at (0, 0), so this shifts its members by (7, 3): b goes from (30, 5) to (37,
  // 8).
  group->SetXY(7, 3);
  EXPECT_EQ((engine::Vector2{a->x(), a->y()}), (engine::Vector2{7, 3}));
  EXPECT_EQ((engine::Vector2{b->x(), b->y()}), (engine::Vector2{37, 8}));
  EXPECT_EQ(outsider->x(), 60);
  EXPECT_EQ(group->displayObject(), nullptr);
  // Four children were added, but the group has no display object, so three engine objects are
  // expected.
  EXPECT_EQ(ChildNames(parent->displayObject()->gameObject()).size(), 3u) << "no engine object";
}

TEST_F(ToolkitObjectsTest, RelationsCountWhatTheyMovedTheOwnerByInItsRelationOffset) {
  struct Case {
    RelationType type;
    engine::Vector2 afterMove;    // the target moves by (10, 20)
    engine::Vector2 afterResize;  // then grows by (40, 60)
  };
  // The offset adds up over both changes: Middle counts 20 from the move and 60 / 2 from the
  // growth, 50 together. Size changes no position, so its offset stays 0.
  const Case cases[] = {
      {RelationType::Left, {10, 0}, {10, 0}},   {RelationType::Center, {10, 0}, {30, 0}},
      {RelationType::Right, {10, 0}, {50, 0}},  {RelationType::Top, {0, 20}, {0, 20}},
      {RelationType::Middle, {0, 20}, {0, 50}}, {RelationType::Bottom, {0, 20}, {0, 80}},
      {RelationType::Size, {0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    auto parent = std::make_shared<GComponent>();
    auto target = Box(0, 0, 50, 50);
    auto follower = Box(100, 100, 30, 30);
    parent->AddChild(target);
    parent->AddChild(follower);
    follower->AddRelation(target, c.type);
    target->SetXY(10, 20);
    EXPECT_EQ(follower->relationOffset, c.afterMove) << int(c.type);
    target->SetSize(90, 110);
    EXPECT_EQ(follower->relationOffset, c.afterResize) << int(c.type);
    // Moves of its own are not the relations'.
    follower->SetXY(0, 0);
    EXPECT_EQ(follower->relationOffset, c.afterResize) << int(c.type);
  }
}

TEST_F(ToolkitObjectsTest, GroupPassesItsRelationOffsetToItsMembers) {
  auto parent = std::make_shared<GComponent>();
  auto target = Box(0, 0, 50, 50);
  auto group = std::make_shared<GGroup>();
  auto member = Box(100, 100, 10, 10);
  auto outsider = Box(200, 100, 10, 10);
  for (const auto& child :
       {std::static_pointer_cast<GObject>(target), std::static_pointer_cast<GObject>(group),
        std::static_pointer_cast<GObject>(member), std::static_pointer_cast<GObject>(outsider)}) {
    parent->AddChild(child);
  }
  member->SetGroup(group);
  // The target grows by 30, so the group moves by 30 and hands that to its member; the later move
  // of 5 brings the member's offset to 35. The outsider has no group and no relation, so it must
  // stay at 0.
  group->AddRelation(target, RelationType::Right);
  target->SetSize(80, 50);
  EXPECT_EQ(group->relationOffset, (engine::Vector2{30, 0}));
  EXPECT_EQ(member->relationOffset, (engine::Vector2{30, 0}));
  EXPECT_EQ(member->x(), 130) << "moved with the group";
  target->SetXY(5, 0);
  EXPECT_EQ(member->relationOffset, (engine::Vector2{35, 0}));
  EXPECT_EQ(outsider->relationOffset, (engine::Vector2{0, 0}));
}

TEST_F(ToolkitObjectsTest, ButtonShowsItsTitleAndIconThroughItsChildren) {
  // The two images differ in width, 4 for on and 2 for off, so sourceWidth tells which icon is
  // shown.
  WriteUIPackage("Kit", R"({"images": ["on.png", "off.png"], "components": [
      {"name": "Button", "type": "button", "width": 80, "height": 30, "children": [
        {"kind": "text", "name": "title", "text": "Start"},
        {"kind": "loader", "name": "icon", "url": "ui://Kit/off"}]}]})",
                 {{"on.png", {4, 4}}, {"off.png", {2, 2}}});
  PackAndStart();
  ASSERT_NE(AddPackage("Kit"), nullptr);
  auto button = Create<GButton>("Kit", "Button");
  ASSERT_NE(button, nullptr);
  auto* title = dynamic_cast<GTextField*>(button->GetChild("title"));
  auto* icon = dynamic_cast<GLoader*>(button->GetChild("icon"));
  EXPECT_EQ(button->title(), "Start");
  EXPECT_EQ(button->icon(), "ui://Kit/off");

  button->SetTitle("Go");
  button->SetSelectedTitle("Stop");
  button->SetSelectedIcon("ui://Kit/on");
  // The selected title and icon were set while the button is not selected, so they must not show
  // yet.
  EXPECT_EQ(title->text(), "Go");
  button->SetSelected(true);
  EXPECT_EQ(title->text(), "Stop");
  EXPECT_EQ(icon->url(), "ui://Kit/on");
  EXPECT_EQ(icon->sourceWidth, 4);
  button->SetSelected(false);
  EXPECT_EQ(icon->url(), "ui://Kit/off");
  EXPECT_EQ(icon->sourceWidth, 2);
}

TEST_F(ToolkitObjectsTest, LoaderShowsUiUrlsAndTexturesGivenToIt) {
  WriteUIPackage("Kit", R"({"images": ["star.png"], "components": [
      {"name": "Card", "width": 10, "height": 10}]})",
                 {{"star.png", {3, 5}}});
  PackAndStart();
  ASSERT_NE(AddPackage("Kit"), nullptr);
  auto loader = std::make_shared<GLoader>();
  loader->SetUrl("ui://Kit/star");
  Step(3);
  ASSERT_NE(loader->texture(), nullptr);
  // The image is a region of the package's atlas: the native texture is the atlas page, while the
  // source size is the image's own 3 x 5.
  EXPECT_EQ(loader->texture()->nativeTexture()->name(), "Kit_atlas0.png");
  EXPECT_EQ((engine::Vector2{loader->sourceWidth, loader->sourceHeight}), (engine::Vector2{3, 5}));

  loader->SetUrl("ui://Kit/Card");
  ASSERT_NE(loader->component(), nullptr);
  EXPECT_EQ(loader->texture(), nullptr);
  // The loader's own Image object stays in the tree beside the loaded component.
  EXPECT_EQ(ChildNames(loader->displayObject()->gameObject()),
            (std::vector<std::string>{"Image", "Card"}));

  // Before the dot, engine is the fixture's member; before :: C++ looks up just namespaces and
  // types, so there it names the namespace.
  auto* picture = engine.CreateObject<engine::Texture2D>("hero", 6, 7);
  loader->SetTexture(std::make_shared<NTexture>(picture));
  EXPECT_EQ(loader->component(), nullptr);
  EXPECT_EQ(loader->sourceWidth, 6);
  loader->SetTexture(nullptr);
  EXPECT_EQ(loader->url(), "");
  EXPECT_EQ(loader->sourceWidth, 0);
}

TEST_F(ToolkitObjectsTest, OnlyUnloadTouchesTheEngineTextures) {
  struct Case {
    DestroyMethod method;
    bool textureStays;
  };
  // Unload is the one method that destroys the engine texture; the wrapper lets go of its native
  // texture in all five cases.
  const Case cases[] = {{DestroyMethod::Destroy, true},
                        {DestroyMethod::Unload, false},
                        {DestroyMethod::None, true},
                        {DestroyMethod::ReleaseTemp, true},
                        {DestroyMethod::Custom, true}};
  for (const Case& c : cases) {
    engine::Ref<engine::Texture2D> texture = engine.CreateObject<engine::Texture2D>("t", 2, 2);
    auto wrapped = std::make_shared<NTexture>(texture.get());
    auto region = std::make_shared<NTexture>(wrapped, engine::Rect{0, 0, 1, 1});
    wrapped->destroyMethod = c.method;
    region->Dispose();
    EXPECT_EQ(wrapped->nativeTexture(), texture.get()) << "a region lets go of its root only";
    wrapped->DestroyTexture();
    EXPECT_EQ(static_cast<bool>(texture), c.textureStays) << int(c.method);
    EXPECT_EQ(wrapped->nativeTexture(), nullptr) << int(c.method);
  }
  auto* page = engine.CreateObject<engine::Texture2D>("page", 8, 8);
  // The cut reports the size of its rectangle, 3 x 4, while its native texture is the whole 8 x 8
  // page.
  const NTexture cut(page, engine::Rect{2, 2, 3, 4});
  EXPECT_EQ(cut.nativeTexture(), page);
  EXPECT_EQ((engine::Vector2{float(cut.width()), float(cut.height())}), (engine::Vector2{3, 4}));
  const std::shared_ptr<NTexture> empty = NTexture::Empty();
  EXPECT_EQ(NTexture::Empty(), empty);
  // The local pointer still holds the old texture, so the new one cannot reuse its address and the
  // comparison below means something.
  NTexture::SetEmpty(nullptr);
  EXPECT_NE(NTexture::Empty(), nullptr);
  EXPECT_NE(NTexture::Empty(), empty) << "a fresh one after it was cleared";
}

TEST_F(ToolkitObjectsTest, GraphShowsAWrappedEngineObjectThatGoesWithIt) {
  auto parent = std::make_shared<GComponent>();
  auto graph = std::make_shared<GGraph>();
  graph->SetName("effect");
  // A box on either side puts the graph at index 1, so the check below shows that the wrapper
  // takes the shape's place in the order.
  parent->AddChild(Box(0, 0, 5, 5));
  parent->AddChild(graph);
  parent->AddChild(Box(0, 0, 5, 5));
  engine::GameObject* model = engine::GameObject::Create("model");
  engine::Ref<engine::GameObject> shape = graph->displayObject()->gameObject();
  graph->SetNativeObject(std::make_shared<GoWrapper>(model));
  EXPECT_FALSE(shape) << "the shape it replaced is disposed";
  EXPECT_EQ(graph->shape(), nullptr);
  EXPECT_EQ(parent->container()->GetChildIndex(graph->displayObject()), 1);
  EXPECT_EQ(ChildNames(graph->displayObject()->gameObject()), std::vector<std::string>{"model"});
  EXPECT_EQ(graph->displayObject()->gameObject()->name(), "effect");
  engine::Ref<engine::GameObject> wrapped = model;
  parent->Dispose();
  EXPECT_FALSE(wrapped);
}

TEST_F(ToolkitObjectsTest, WindowShowsOnTheRootWithItsContentPane) {
  auto window = std::make_shared<Window>();
  auto pane = std::make_shared<GComponent>();
  pane->SetSize(300, 200);
  // The window takes its size from the pane; none was set on the window itself.
  window->SetContentPane(pane);
  EXPECT_EQ(window->size(), (engine::Vector2{300, 200}));
  EXPECT_EQ(window->compType, CompType::Window);
  window->Show();
  EXPECT_TRUE(window->isShowing());
  EXPECT_EQ(window->parent(), &GRoot::inst());
  window->Hide();
  EXPECT_FALSE(window->isShowing());
  EXPECT_FALSE(window->isDisposed());
}

TEST_F(ToolkitObjectsTest, FontsByNameAndAliasUntilTheCacheIsCleared) {
  Write("fonts/Title.ttf", std::vector<std::uint8_t>{0, 1, 0, 0});
  Write("fonts/Body.otf", std::vector<std::uint8_t>{'O', 'T', 'T', 'O'});
  PackAndStart();
  auto& assets = Mox::Dravel::AssetManager::Instance();
  auto* native = assets.LoadAssetSync<engine::Font>("fonts/Title.ttf");
  ASSERT_NE(native, nullptr);
  EXPECT_EQ(native->bytes().size(), 4u);
  EXPECT_NE(assets.LoadAssetSync<engine::Font>("fonts/Body.otf"), nullptr);
  auto font = std::make_shared<DynamicFont>("Title", native);
  FontManager::RegisterFont(font, "heading");
  EXPECT_EQ(FontManager::GetFont("Title"), font);
  EXPECT_EQ(FontManager::GetFont("heading"), font);
  // Body was loaded as an asset but not registered, so GetFont makes a DynamicFont without a
  // native font and keeps it: the second call returns the same one.
  auto fallback = FontManager::GetFont("Body");
  EXPECT_EQ(std::static_pointer_cast<DynamicFont>(fallback)->nativeFont(), nullptr);
  EXPECT_EQ(FontManager::GetFont("Body"), fallback);
  FontManager::ClearFontCache();
  EXPECT_FALSE(FontManager::Has("Title"));
  EXPECT_FALSE(FontManager::Has("heading"));
  // The first font is still held here, so a newly made Title font cannot share its address.
  EXPECT_NE(FontManager::GetFont("Title"), font);
}

}  // namespace
}  // namespace Loomkit
