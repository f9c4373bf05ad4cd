/*
 * Drives the toolkit from Lua and checks from C++ what scripts can see and do. A test runs a chunk
 * through the host, compares the values it returns, and may step frames so that timers, animations
 * or typing advance. Variables a chunk assigns without `local` are Lua globals, which is how later
 * chunks and Eval calls reach the same objects. Timers and the scale factor are static state
 * shared between tests, so the fixture resets them around each one.
 */
#include "ui/toolkit/loomkit_types.h"

#include <gtest/gtest.h>

#include "launcher/launcher_test_content.h"
#include "platform/engine/screen.h"
#include "ui/toolkit/g_root.h"
#include "ui/toolkit/stage.h"
#include "ui/toolkit/timers.h"
#include "ui/toolkit/ui_content_scaler.h"
#include "ui/toolkit/ui_package.h"
#include "ui/toolkit/ui_panel.h"

namespace Loomkit {
namespace {

using reflect::Value;

class LoomkitScriptTest : public Mox::Dravel::LuaHostTest {
 protected:
  LoomkitScriptTest() {
    // Static state outlives a fixture, so a timer or scale factor left by an earlier test would
    // leak into this one.
    Timers::inst().Clear();
    UIContentScaler::scaleFactor = 1;
    StartContent();
    Host().Initialize();
  }
  ~LoomkitScriptTest() override {
    // This body runs before the base class is destroyed, so timers added by a script are dropped
    // while the base fixture still exists.
    Timers::inst().Clear();
    UIPackage::RemoveAllPackages();
  }
};

TEST_F(LoomkitScriptTest, AScriptBuildsObjectsReadsTheRootRunsATimerAndDisposes) {
  // The destructor doesn't restore this; the next fixture's constructor sets it back to 1.
  UIContentScaler::scaleFactor = 2;
  // `local function` puts `tick` in scope inside its own body, which lets it pass itself to
  // Remove. The raw string leaves \n for Lua to turn into a line break, so the label has two
  // lines, and `lines[2]` being "there" shows that scripts index from 1.
  const auto results = Host().DoString(R"(
    local Loomkit = host.Loomkit
    local root = Loomkit.GRoot.inst
    box = Loomkit.GComponent()
    box.name = 'box'
    box:SetSize(100, 50)
    label = Loomkit.GTextField()
    label.name = 'label'
    label.text = 'hi\nthere'
    box:AddChild(label)
    root:AddChild(box)
    fired, seen = 0, nil
    local function tick(param)
      fired = fired + 1
      seen = param
      if fired == 2 then Loomkit.Timers.inst:Remove(tick) end
    end
    Loomkit.Timers.inst:Add(0, 0, tick, 'p')
    return root.width, root.height, box:GetChild('label').text,
           box.displayObject.gameObject.name, label.displayObject.lines[2]
  )",
                                       "ui.lua");
  ASSERT_EQ(results.size(), 5u);
  EXPECT_EQ(results[0], Value(640.0));
  EXPECT_EQ(results[1], Value(360.0));
  EXPECT_EQ(results[2], Value("hi\nthere"));
  EXPECT_EQ(results[3], Value("box"));
  EXPECT_EQ(results[4], Value("there"));

  // Runs more frames than the two calls expected: a failed Remove would push `fired` past 2.
  for (int frame = 0; frame < 4; ++frame) Step();
  EXPECT_EQ(Eval("return fired"), Value(2));
  EXPECT_EQ(Eval("return seen"), Value("p"));
  EXPECT_EQ(Timers::inst().count(), 0);

  // Only the box is disposed, yet the label must go with it and the root must lose its child.
  const auto disposed = Host().DoString(R"(
    local go = box.displayObject.gameObject
    box:Dispose()
    return box.isDisposed, label.isDisposed, host.Loomkit.GRoot.inst.numChildren, label.text
  )",
                                        "dispose.lua");
  ASSERT_EQ(disposed.size(), 4u);
  EXPECT_EQ(disposed[0], Value(true));
  EXPECT_EQ(disposed[1], Value(true));
  EXPECT_EQ(disposed[2], Value(0));
  EXPECT_EQ(disposed[3], Value("hi\nthere")) << "a disposed object stays safe to read";
}

// The function crosses from Lua separately for Add and Remove, and both must resolve to the same
// handler. Otherwise the second Call would raise `calls` to 2 and `isEmpty` would be false.
TEST_F(LoomkitScriptTest, ScriptHandlersAreRemovedByTheFunctionThatAddedThem) {
  const auto results = Host().DoString(R"(
    local object = host.Loomkit.GObject()
    local calls = 0
    local function handler(context) calls = calls + 1 end
    object.onClick:Add(handler)
    object.onClick:Call()
    object.onClick:Remove(handler)
    object.onClick:Call()
    return calls, object.onClick.isEmpty
  )",
                                       "events.lua");
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0], Value(1));
  EXPECT_EQ(results[1], Value(true));
}

TEST_F(LoomkitScriptTest, AScriptAnimatesAListsItemsAndTweensThemOnFromTheFinish) {
  const auto started = Host().DoString(R"(
    local Loomkit = host.Loomkit
    list = Loomkit.GList()
    Loomkit.GRoot.inst:AddChild(list)
    for i = 1, 3 do
      local item = Loomkit.GComponent()
      item:SetSize(50, 20)
      list:AddChild(item)
    end
    list:PlayUIAnimation(list:GetChildren(), Loomkit.AnimOrientation.Vertical, true, 30, 1, 1, 0,
                         Loomkit.AnimUnitType.None)
    tweened = false
    return list:GetChildAt(0).y, list:GetChildAt(2).alpha
  )",
                                       "animate.lua");
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[0], Value(-30.0)) << "flipped: 30 above its place";
  EXPECT_EQ(started[1], Value(0.0));
  // Lets the items reach their places: the first at 0, the second one item height lower, at 20.
  for (int frame = 0; frame < 15; ++frame) Step();
  EXPECT_EQ(Eval("return list:GetChildAt(0).y"), Value(0.0));
  EXPECT_EQ(Eval("return list:GetChildAt(1).y"), Value(20.0));
  // The target's first component ends up in x (5) and its third in alpha (0.5). `tweened` turns
  // true only through the completion callback.
  Host().DoString(R"(
    local items = list:GetChildren()
    list:PlayTween(items, {host.engine.Vector3(5, 6, 0.5)}, 0.05, 0, function() tweened = true end)
  )",
                  "tween.lua");
  for (int frame = 0; frame < 4; ++frame) Step();
  EXPECT_EQ(Eval("return tweened"), Value(true));
  EXPECT_EQ(Eval("return list:GetChildAt(0).x"), Value(5.0));
  EXPECT_EQ(Eval("return list:GetChildAt(0).alpha"), Value(0.5));
  // No item array is passed here, and the checks look at the list itself. Stopping in the same
  // chunk, before any frame, must leave it at x 0 and alpha 1, not at the animation's starting
  // offset.
  Host().DoString(R"(
    list:PlayUIAnimation(host.Loomkit.AnimOrientation.Horizontal, false, 40, 0, 1, 0,
                         host.Loomkit.AnimUnitType.None)
    list:StopAllUIAnimation()
  )",
                  "stop.lua");
  EXPECT_EQ(Eval("return list.x"), Value(0.0));
  EXPECT_EQ(Eval("return list.alpha"), Value(1.0));
}

TEST_F(LoomkitScriptTest, AScriptRunsTheTypewriterThroughTheGenericAccess) {
  // Start comes first because it supplies the callbacks. PrintAll shows "a" at once, and the three
  // frames below finish the text; the line callback receives 1, then 2.
  Host().DoString(R"(
    local label = host.Loomkit.GTextField()
    label.text = 'ab\nc'
    host.Loomkit.GRoot.inst:AddChild(label)
    effect = host.typeof('Loomkit.TypingEffect')(label)
    lines, ended = {}, false
    effect:Start(function(ok) ended = ok end, function(line) lines[#lines + 1] = line end)
    effect:PrintAll(0)
  )",
                  "typing.lua");
  EXPECT_EQ(Eval("return effect.printedText"), Value("a"));
  for (int frame = 0; frame < 3; ++frame) Step();
  EXPECT_EQ(Eval("return table.concat(lines, ',')"), Value("1,2"));
  EXPECT_EQ(Eval("return ended"), Value(true));
  EXPECT_EQ(Eval("return effect.printedText"), Value("ab\nc"));
}

TEST_F(LoomkitScriptTest, GetComponentFindsARegisteredTypeByItsFullName) {
  engine::GameObject* object = engine::GameObject::Create("Layer");
  object->AddComponent<UIPanel>();
  // Publishes the C++ object as the Lua global `layer`, which the chunk below reads.
  Host().LuaEnv()->Global().RawSet("layer",
                                   reflect::ToValueIn(object, reflect::Registry::Global()));
  const auto results = Host().DoString(R"(
    local panel = layer:GetComponent('Loomkit.UIPanel')
    return panel ~= nil, layer:GetComponent('engine.Behaviour') == panel,
           layer:GetComponent('engine.Camera'), layer:GetComponent('No.Such.Type'),
           layer:GetComponent('engine.Transform') == layer.transform
  )",
                                       "components.lua");
  ASSERT_EQ(results.size(), 5u);
  EXPECT_EQ(results[0], Value(true));
  EXPECT_EQ(results[1], Value(true)) << "a base type finds the derived component";
  // A component the object lacks and a type name that doesn't exist both come back as nil, without
  // an error. The nils keep their positions among the five results.
  EXPECT_EQ(results[2], Value());
  EXPECT_EQ(results[3], Value());
  EXPECT_EQ(results[4], Value(true));
}

}  // namespace
}  // namespace Loomkit
