/*
 * Drives the component by hand: the tests pass their own time steps to UpdateFrame and read back
 * the frame index, the carried time and the mesh. With the default frame time of 1/15 s, about
 * 0.0667 s, a step of 0.07 s is just over one frame. The atlas is 100 pixels wide and each frame
 * has its own x, so the first corner's u times 100 names the frame on the mesh: 0 to 30 for run,
 * 40 and 50 for jump, 60 to 80 for idle.
 */
#include "ui/sprite_sheets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"

namespace {

// Actions run (4 frames), jump (2) and idle (3); frame x positions tell the frames apart.
constexpr const char* kAtlas = R"({"frames":{
  "h-run_0.png":{"frame":{"x":0,"y":0,"w":10,"h":10},"spriteSourceSize":{"x":0,"y":0,"w":10,"h":10},"sourceSize":{"w":10,"h":10}},
  "h-run_1.png":{"frame":{"x":10,"y":0,"w":10,"h":10},"spriteSourceSize":{"x":0,"y":0,"w":10,"h":10},"sourceSize":{"w":10,"h":10}},
  "h-run_2.png":{"frame":{"x":20,"y":0,"w":10,"h":10},"spriteSourceSize":{"x":0,"y":0,"w":10,"h":10},"sourceSize":{"w":10,"h":10}},
  "h-run_3.png":{"frame":{"x":30,"y":0,"w":10,"h":10},"spriteSourceSize":{"x":0,"y":0,"w":10,"h":10},"sourceSize":{"w":10,"h":10}},
  "h-jump_0.png":{"frame":{"x":40,"y":0,"w":10,"h":10},"spriteSourceSize":{"x":0,"y":0,"w":10,"h":10},"sourceSize":{"w":10,"h":10}},
  "h-jump_1.png":{"frame":{"x":50,"y":0,"w":10,"h":10},"spriteSourceSize":{"x":0,"y":0,"w":10,"h":10},"sourceSize":{"w":10,"h":10}},
  "h-idle_0.png":{"frame":{"x":60,"y":0,"w":10,"h":10},"spriteSourceSize":{"x":0,"y":0,"w":10,"h":10},"sourceSize":{"w":10,"h":10}},
  "h-idle_1.png":{"frame":{"x":70,"y":0,"w":10,"h":10},"spriteSourceSize":{"x":0,"y":0,"w":10,"h":10},"sourceSize":{"w":10,"h":10}},
  "h-idle_2.png":{"frame":{"x":80,"y":0,"w":10,"h":10},"spriteSourceSize":{"x":0,"y":0,"w":10,"h":10},"sourceSize":{"w":10,"h":10}}},
  "meta":{"size":{"w":100,"h":10}}})";

// Gives each test a fresh engine and one object with a mesh filter and an initialised component
// that has "run" selected and looping. Completions are recorded by action name in `completed`.
class SpriteSheetsTest : public ::testing::Test {
 protected:
  SpriteSheetsTest() {
    engine::GameObject* object = engine::GameObject::Create("hero");
    // The filter comes first because adding SpriteSheets already runs Init through Awake, and Init
    // needs a mesh holder.
    filter = object->AddComponent<engine::MeshFilter>();
    sheets = object->AddComponent<SpriteSheets>();
    const std::string text = kAtlas;
    sheets->dataAsset = engine.CreateObject<engine::TextAsset>(
        "hero", std::vector<std::uint8_t>(text.begin(), text.end()));
    // The Init run by Awake had no description yet; this second one builds the frame table from
    // the asset.
    sheets->Init();
    sheets->AddComplete(SpriteSheets::SpriteSheetDelegate(
        [this](const std::string& action) { completed.push_back(action); }));
  }

  // The atlas x of the frame the mesh shows.
  int ShownX() const { return int(filter->mesh()->uv().at(0).x * 100 + 0.5f); }

  // Built before the constructor body runs, which creates its objects in this engine.
  engine::Engine engine;
  engine::MeshFilter* filter = nullptr;
  SpriteSheets* sheets = nullptr;
  std::vector<std::string> completed;
};

// "run" is the component's default action. The two triangles share the diagonal from corner 0,
// bottom left, to corner 2, top right, and both run clockwise with y up.
TEST_F(SpriteSheetsTest, InitShowsTheSelectedActionsFirstFrameOnANewMesh) {
  EXPECT_TRUE(sheets->inited);
  EXPECT_EQ(sheets->lastAction, "run");
  EXPECT_EQ(filter->mesh()->triangles(), (std::vector<int>{0, 2, 1, 0, 3, 2}));
  EXPECT_EQ(ShownX(), 0);
  EXPECT_TRUE(sheets->IsValidAnimation("jump"));
  EXPECT_FALSE(sheets->IsValidAnimation("fly"));
}

// 0.25 s holds 3.75 frames of 1/15 s: the index moves by 3, which takes 0.2 s, and 0.05 s is
// carried to the next step.
TEST_F(SpriteSheetsTest, AStepAdvancesWholeFramesAndCarriesTheRest) {
  sheets->UpdateFrame(0.25f);
  EXPECT_EQ(sheets->frameIndex, 3);
  EXPECT_NEAR(sheets->totalTime, 0.05f, 1e-5f);
  EXPECT_EQ(ShownX(), 30);

  // An index past the end is set by hand, and even a step of zero time must bring it back: 5
  // modulo 4 frames is 1.
  sheets->frameIndex = 5;
  sheets->totalTime = 0;
  sheets->UpdateFrame(0);
  EXPECT_EQ(sheets->frameIndex, 1) << "a looping action continues modulo its count";
}

// A step of 0.05 s is less than one frame at scale 1 but becomes 0.1 s, one frame and a rest, at
// scale 2. Scales 0 and -1 move nothing, and the carried time must not fall below zero.
TEST_F(SpriteSheetsTest, TimeScaleMultipliesTheStep) {
  struct Case {
    float scale;
    int frames;
  };
  for (const Case c : {Case{1, 0}, Case{2, 1}, Case{0, 0}, Case{-1, 0}}) {
    SCOPED_TRACE(c.scale);
    sheets->frameIndex = 0;
    sheets->totalTime = 0;
    sheets->SetTimeScale(c.scale);
    sheets->UpdateFrame(0.05f);
    EXPECT_EQ(sheets->frameIndex, c.frames);
    EXPECT_GE(sheets->totalTime, 0);
  }
}

// At 1/15 s a whole second would be 15 frames, and 15 modulo 4 is 3, so an index of 0 shows that
// no frame was counted.
TEST_F(SpriteSheetsTest, AFrameTimeThatIsNotPositiveStepsNothing) {
  for (const float frameTime : {0.0f, -0.1f, std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(frameTime);
    sheets->frameTime = frameTime;
    sheets->UpdateFrame(1);
    EXPECT_EQ(sheets->frameIndex, 0);
  }
}

// Negative infinity and NaN are replaced by 0, as no later step could bring them back to a usable
// time. The finite -1e30 stays as it is, because adding 0.05 to it is lost in float precision. The
// index starts at 1 so that a reset to 0 would be noticed.
TEST_F(SpriteSheetsTest, ACarriedTimeBelowZeroOrNotANumberCountsNoFrame) {
  struct Case {
    float carried;
    float after;
  };
  const float inf = std::numeric_limits<float>::infinity();
  for (const Case c : {Case{-inf, 0}, Case{std::nanf(""), 0}, Case{-1e30f, -1e30f}}) {
    SCOPED_TRACE(c.carried);
    sheets->frameIndex = 1;
    sheets->totalTime = c.carried;
    sheets->UpdateFrame(0.05f);
    EXPECT_EQ(sheets->frameIndex, 1);
    EXPECT_EQ(sheets->totalTime, c.after);
  }
}

// 1e30 s is about 1.5e31 frames and 1e9 s about 1.5e10, both beyond a 32-bit index. The second
// step also starts from whatever the first one carried over.
TEST_F(SpriteSheetsTest, AHugeDeltaKeepsALoopingIndexInItsFrames) {
  sheets->UpdateFrame(1e30f);
  EXPECT_GE(sheets->frameIndex, 0);
  EXPECT_LT(sheets->frameIndex, 4);
  sheets->UpdateFrame(1e9f);
  EXPECT_GE(sheets->frameIndex, 0);
  EXPECT_LT(sheets->frameIndex, 4);
}

// The first 0.1 s moves jump to its last frame, index 1, and carries about 0.033 s. The next 0.1 s
// takes the index to 2 or more, past the end, so it completes; the 0.01 s step finds it still past
// the end and completes it again.
TEST_F(SpriteSheetsTest, AOneShotCompletesOnEveryStepPastItsEnd) {
  sheets->SetAnimation("jump", false);
  sheets->UpdateFrame(0);
  EXPECT_EQ(ShownX(), 40);
  sheets->UpdateFrame(0.1f);
  EXPECT_EQ(ShownX(), 50);
  sheets->UpdateFrame(0.1f);
  sheets->UpdateFrame(0.01f);
  EXPECT_EQ(completed, (std::vector<std::string>{"jump", "jump"}));
  EXPECT_EQ(ShownX(), 50) << "the last shown frame stays";
  // With no scaled time passing, a finished action does not complete once more.
  sheets->SetTimeScale(0);
  sheets->UpdateFrame(0.1f);
  EXPECT_EQ(completed.size(), 2u);
}

// 0.15 s is 2.25 frames, past jump's two. In that one step the listener hears "jump", then idle
// becomes the looping action from index 0, the queued name is cleared and idle's first frame, x
// 60, reaches the mesh.
TEST_F(SpriteSheetsTest, AOneShotWithAQueuedActionCompletesThenLoopsTheQueuedOne) {
  sheets->SetAnimation("jump", false);
  sheets->SetNextLoopAnimation("idle");
  sheets->UpdateFrame(0);
  sheets->UpdateFrame(0.15f);
  EXPECT_EQ(completed, (std::vector<std::string>{"jump"}));
  EXPECT_EQ(sheets->GetCurrentAction(), "idle");
  EXPECT_TRUE(sheets->isLoop);
  EXPECT_EQ(sheets->nextLoopAnimation, "");
  EXPECT_EQ(sheets->frameIndex, 0);
  EXPECT_EQ(ShownX(), 60);
}

// 0.15 s leads to frame 2. The zero-time step after each call would show a restart as index 0.
TEST_F(SpriteSheetsTest, SelectingTheActionPlayingDoesNotRestartIt) {
  sheets->UpdateFrame(0.15f);
  sheets->Play("run");
  sheets->UpdateFrame(0);
  EXPECT_EQ(sheets->frameIndex, 2);
  sheets->SetAnimation("run", true);
  sheets->UpdateFrame(0);
  EXPECT_EQ(sheets->frameIndex, 2);
}

// The name changes to "fly" but run's four frames go on playing, and lastAction keeps the last
// action that had frames. 0.1 s shows frame 1; the carried 0.033 s plus 0.25 s adds four more, so
// index 5 is past the end and the one-shot completes as "fly".
TEST_F(SpriteSheetsTest, AnUnknownActionKeepsThePreviousFramesAndCompletesUnderItsName) {
  sheets->SetAnimation("fly", false);
  sheets->UpdateFrame(0.1f);
  EXPECT_EQ(sheets->GetCurrentAction(), "fly");
  EXPECT_EQ(sheets->lastAction, "run");
  EXPECT_EQ(ShownX(), 10);
  sheets->UpdateFrame(0.25f);
  EXPECT_EQ(completed, (std::vector<std::string>{"fly"}));
}

TEST_F(SpriteSheetsTest, TheMeshIsWrittenInPlaceOnlyWhenTheFrameChanges) {
  engine::Mesh* mesh = filter->mesh();
  // The address of the vertex data is kept to show that a new frame is written into the same
  // storage.
  const engine::Vector3* storage = mesh->vertices().data();
  const int version = mesh->version();
  sheets->UpdateFrame(0.01f);
  EXPECT_EQ(mesh->version(), version) << "the same frame is not written again";
  // Together with the 0.01 s before it this makes 0.08 s, so frame 1 is now due. One new frame
  // raises the version by two.
  sheets->UpdateFrame(0.07f);
  EXPECT_EQ(mesh->version(), version + 2);
  EXPECT_EQ(mesh->vertices().data(), storage);
  EXPECT_EQ(mesh->vertices(),
            std::vector<engine::Vector3>(sheets->playingFrames->at(1).vertices.begin(),
                                         sheets->playingFrames->at(1).vertices.end()));
}

// The six parts share one running animation. Its five steps of 0.07 s reach x 10, 20, 30, 0 and 10
// in turn, with the small rests never adding up to an extra frame. Adding or removing a step
// shifts each expected x after it.
TEST_F(SpriteSheetsTest, EachShownFrameGoesToTheMeshTheFilterHoldsAtThatStep) {
  engine::Mesh* first = filter->mesh();
  sheets->UpdateFrame(0.07f);
  EXPECT_EQ(ShownX(), 10);

  // A new shared mesh: the filter's own mesh becomes a copy of it, and frames go there.
  engine::Mesh* shared = engine.CreateObject<engine::Mesh>();
  filter->SetSharedMesh(shared);
  // Taken after the switch, so any later write to the replaced mesh would raise it.
  const int firstVersion = first->version();
  sheets->UpdateFrame(0.07f);
  engine::Mesh* copy = filter->mesh();
  EXPECT_NE(copy, first);
  EXPECT_NE(copy, shared);
  EXPECT_EQ(first->version(), firstVersion);
  EXPECT_EQ(ShownX(), 20);

  // Another object's filter named in the field.
  engine::GameObject* other = engine::GameObject::Create("other");
  auto* otherFilter = other->AddComponent<engine::MeshFilter>();
  // From here the frames belong to the other object's mesh, and the first filter must stay at x
  // 20.
  sheets->meshFilter = otherFilter;
  sheets->UpdateFrame(0.07f);
  EXPECT_EQ(int(otherFilter->mesh()->uv().at(0).x * 100 + 0.5f), 30);
  EXPECT_EQ(ShownX(), 20);

  // A destroyed filter, then a destroyed own mesh.
  engine::Mesh* otherMesh = otherFilter->mesh();
  const int otherVersion = otherMesh->version();
  engine.DestroyImmediate(otherFilter);
  // With the filter gone nothing is drawn, but the animation still moves on from frame 3 to frame
  // 0, which is why the last check below expects frame 1.
  sheets->UpdateFrame(0.07f);
  EXPECT_EQ(otherMesh->version(), otherVersion);
  sheets->meshFilter = filter;
  engine.DestroyImmediate(copy);
  sheets->UpdateFrame(0.07f);
  EXPECT_NE(filter->mesh(), copy);
  EXPECT_EQ(ShownX(), 10) << "a fresh own mesh shows the next frame";
}

// The counting listener empties the list while it is being raised. A single call shows that adding
// it twice registered it once, and the fixture's own listener is still heard.
TEST_F(SpriteSheetsTest, CallbacksAreRegisteredOnceAndRaisedOverASnapshot) {
  int calls = 0;
  const SpriteSheets::SpriteSheetDelegate counting([&calls, this](const std::string&) {
    ++calls;
    sheets->Complete.Clear();
  });
  sheets->AddComplete(counting);
  sheets->AddComplete(counting);
  sheets->OnComplete();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(completed, (std::vector<std::string>{"run"})) << "the first listener still ran";

  std::vector<std::string> events;
  sheets->AddEvents(SpriteSheets::SpriteSheetEventDelegate(
      [&events](const std::string& a, const std::string& p) { events.push_back(a + ":" + p); }));
  sheets->OnEvent("hit");
  // Events listeners hear the current action with the parameter; this call must add nothing to
  // their record.
  sheets->TriggerAnimationEnd("ignored");
  EXPECT_EQ(events, (std::vector<std::string>{"run:hit"}));
}

// Comparing playingFrames compares shared pointers, so equality means one common list and not
// merely equal contents.
TEST_F(SpriteSheetsTest, ComponentsOfOneAtlasAndAnchorShareItsFrames) {
  const auto another = [this](engine::Vector2 anchor, const std::string& text) {
    engine::GameObject* object = engine::GameObject::Create("other");
    object->AddComponent<engine::MeshFilter>();
    auto* other = object->AddComponent<SpriteSheets>();
    // Set before Init, since the anchor is worked into the prepared positions.
    other->anchor = anchor;
    other->dataAsset = engine.CreateObject<engine::TextAsset>(
        "other", std::vector<std::uint8_t>(text.begin(), text.end()));
    other->Init();
    return other;
  };
  const std::string atlas = kAtlas;
  EXPECT_EQ(another(sheets->anchor, atlas)->playingFrames, sheets->playingFrames);
  SpriteSheets* moved = another({0.5f, 0.5f}, atlas);
  ASSERT_TRUE(moved->playingFrames);
  EXPECT_NE(moved->playingFrames, sheets->playingFrames) << "another anchor places frames anew";
  // Corner 0 is the bottom left. For a 10-pixel frame its y is -0.02 with anchor y 0.2 and -0.05
  // with 0.5.
  EXPECT_NE(moved->playingFrames->front().vertices[0].y,
            sheets->playingFrames->front().vertices[0].y);

  // A text that fails is read again by each component, so each prints its failure.
  testing::internal::CaptureStdout();
  another(sheets->anchor, R"({"frames":{},"meta":{"size":{"w":0,"h":10}}})");
  another(sheets->anchor, R"({"frames":{},"meta":{"size":{"w":0,"h":10}}})");
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, "the atlas size is not positive\nthe atlas size is not positive\n");
}

// Stands outside the fixture because it needs an object without a mesh filter. That component
// stays uninitialised, and a full second moves nothing.
TEST(SpriteSheetsWithoutMeshTest, StaysUninitialisedAndAnEmptyDescriptionGivesAnEmptyTable) {
  engine::Engine engine;
  SpriteSheets* bare = engine::GameObject::Create("bare")->AddComponent<SpriteSheets>();
  EXPECT_FALSE(bare->inited);
  bare->UpdateFrame(1);
  EXPECT_EQ(bare->frameIndex, 0);

  engine::GameObject* object = engine::GameObject::Create("empty");
  object->AddComponent<engine::MeshFilter>();
  SpriteSheets* empty = object->AddComponent<SpriteSheets>();
  // With a filter but no description Init still succeeds. The table is empty, so "run" is not
  // found, and stepping must cope with having no frames at all.
  EXPECT_TRUE(empty->inited);
  EXPECT_TRUE(empty->spriteSheetsConfig.ssFrames.empty());
  empty->UpdateFrame(1);
  EXPECT_EQ(empty->lastAction, "");
}

}  // namespace
