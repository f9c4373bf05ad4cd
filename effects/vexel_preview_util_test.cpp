/*
 * Steps the preview aid through frames with one or two listed directors under a paused or playing
 * parent and compares the play states after each frame, then the counter.
 */
#include "effects/vexel_preview_util.h"

#include <gtest/gtest.h>

#include <vector>

#include "effects/value_change_test_fixture.h"

namespace Vexel::testing {
namespace {

class VexelPreviewUtilTest : public ValueChangeTest {
 protected:
  // Playing starts only on request, since play on awake is off; without it the director counts as
  // paused, which the paused parent needs.
  sequencer::Director* Nested(bool play) {
    sequencer::SequenceAsset::Loaded loaded =
        sequencer::SequenceAsset::Load("fx_nested", R"({"duration": 10, "tracks": []})");
    auto* director = engine::GameObject::Create("nested")->AddComponent<sequencer::Director>();
    director->SetPlayOnAwake(false);
    director->SetPlayableAsset(loaded.asset);
    if (play) director->Play();
    return director;
  }
};

TEST_F(VexelPreviewUtilTest, WhileTheParentIsPausedAPlayingDirectorIsPausedOneCounterStepLater) {
  struct Case {
    const char* name;
    bool parentPlaying;
    int listed;
    // Per frame, the play state of each listed director after it (1 playing).
    std::vector<std::vector<int>> states;
  } cases[] = {
      {"one listed: paused a frame later", false, 1, {{1}, {0}, {0}}},
      {"two listed: the next in the list is paused, the first never",
       false,
       2,
       {{1, 0}, {1, 0}, {1, 0}}},
      {"parent playing: nothing paused", true, 2, {{1, 1}, {1, 1}}},
  };
  for (const Case& c : cases) {
    sequencer::Director* parent = Nested(c.parentPlaying);
    auto* preview = engine::GameObject::Create("preview")->AddComponent<VexelPreviewUtil>();
    preview->parentEffect = parent;
    for (int i = 0; i < c.listed; ++i) preview->effectList.emplace_back(Nested(true));
    for (std::size_t frame = 0; frame < c.states.size(); ++frame) {
      // With two listed, the first sees counter 1 and sets the pause to 2, which the second
      // reaches in the same frame; the next frame repeats this with 3 and 4.
      StepFrames(1);
      std::vector<int> seen;
      for (const auto& listed : preview->effectList) seen.push_back(int(listed->state()));
      EXPECT_EQ(seen, c.states[frame]) << c.name << ", frame " << frame;
    }
    // The case with a playing parent reaches 2 * 2 = 4 as well, because the counter advances
    // before the parent is checked.
    EXPECT_EQ(preview->frameId, c.listed * int(c.states.size()))
        << c.name << ": the counter advances once per listed director";
  }
}

}  // namespace
}  // namespace Vexel::testing
