/*
 * Checks the parsing of atlas descriptions and anchor lists without an engine or a mesh. Atlas
 * builds small descriptions from frame names alone, so most cases vary only the names and read the
 * result from the ssFrames table and from what was printed. One test uses a full description with
 * trimmed sizes to check the computed coordinates.
 */
#include "ui/sprite_sheets_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A description of a 200 x 100 atlas with the named frames, each 10 x 20 at (x, 5), untrimmed.
std::string Atlas(const std::vector<std::string>& names, int width = 200) {
  std::string frames;
  int x = 0;
  for (const std::string& name : names) {
    if (!frames.empty()) frames += ",";
    frames += "\"" + name + "\":{\"frame\":{\"x\":" + std::to_string(x) +
              ",\"y\":5,\"w\":10,\"h\":20},\"spriteSourceSize\":{\"x\":0,\"y\":0,\"w\":10,"
              "\"h\":20},\"sourceSize\":{\"w\":10,\"h\":20},\"rotated\":false,\"trimmed\":false}";
    // The entry at position i gets x = 10 * i, so a frame's x tells which name it was made from.
    x += 10;
  }
  return "{\"frames\":{" + frames + "},\"meta\":{\"size\":{\"w\":" + std::to_string(width) +
         ",\"h\":100}}}";
}

// One description with the table and the output expected from parsing it into a fresh config.
struct ParseCase {
  const char* what;
  std::string text;
  // Each action's frame count, in name order; -1 for an action that must be absent.
  std::vector<std::pair<std::string, int>> actions;
  // Whether the parse must print something; the wording is not compared.
  bool reports;
};

// The cases pin down when a failure strikes. A frame number beyond 32 bits is found while names
// are still being read, so even "idle" before it is absent. The gap in "walk" is found while the
// table is being filled, so "idle" is already stored and "jump" is never reached.
TEST(SpriteSheetsConfigTest, GroupsFramesIntoActionsAndReportsFailuresOnStandardOutput) {
  const ParseCase cases[] = {
      {"action after the hyphen, number after the last underscore",
       Atlas({"hero-run_0.png", "hero-run_fast_0.png", "hero-run_fast_1.png", "run_0.png"}),
       {{"run", 1}, {"run_fast", 2}, {"hero", -1}},
       false},
      {"a gap ends the parse; actions completed before it stay",
       Atlas({"a-idle_0.png", "a-walk_0.png", "a-walk_1.png", "a-walk_3.png", "a-jump_0.png"}),
       {{"idle", 1}, {"walk", -1}, {"jump", -1}},
       true},
      {"a number beyond 32 bits",
       Atlas({"a-idle_0.png", "a-run_4294967296.png"}),
       {{"idle", -1}, {"run", -1}},
       true},
      {"a huge number is a gap found before any frame is made",
       Atlas({"x-run_0.png", "x-run_2000000000.png"}),
       {{"run", -1}},
       true},
      {"broken JSON", "{\"frames\":", {{"run", -1}}, true},
      {"no meta", "{\"frames\":{}}", {}, true},
      {"an atlas of size 0", Atlas({"a-run_0.png"}, 0), {{"run", -1}}, true},
      {"an atlas size beyond 32 bits",
       "{\"frames\":{},\"meta\":{\"size\":{\"w\":4294967297,\"h\":100}}}",
       {},
       true},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.what);
    SpriteSheetsConfig config;
    // ParseData is called directly here, without Init, so the anchor has to be set first.
    config.anchor = {0.5f, 0.2f};
    testing::internal::CaptureStdout();
    config.ParseData(c.text);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(!printed.empty(), c.reports) << printed;
    for (const auto& [action, count] : c.actions) {
      const auto found = config.ssFrames.find(action);
      if (count < 0) {
        EXPECT_EQ(found, config.ssFrames.end()) << action;
      } else {
        // Stops the test here, as the next line would dereference end().
        ASSERT_NE(found, config.ssFrames.end()) << action;
        EXPECT_EQ(int(found->second->size()), count) << action;
      }
    }
  }
}

// The text before the hyphen is not part of the action, so both names mean frame 0 of "run". The
// first has x 0 and the second x 10, and x 0 must remain.
TEST(SpriteSheetsConfigTest, TheEarlierOfTwoEntriesWithOneNumberWins) {
  SpriteSheetsConfig config;
  config.ParseData(Atlas({"a-run_0.png", "b-run_0.png"}));
  ASSERT_EQ(config.ssFrames.at("run")->size(), 1u);
  EXPECT_EQ(config.ssFrames.at("run")->at(0).frame.x, 0);
}

// The trimmed part and the source picture differ in size, so a mix-up of the two would show in the
// positions. The flag "rotated" is true and must not turn the corners.
TEST(SpriteSheetsConfigTest, OneFramesCoordinatesAndPositionsIn32BitFloats) {
  SpriteSheetsConfig config;
  config.anchor = {0.5f, 0.2f};
  config.ParseData(
      R"({"frames":{"h-run_0.png":{"frame":{"x":30,"y":40,"w":50,"h":60},
          "spriteSourceSize":{"x":4,"y":6,"w":50,"h":60},"sourceSize":{"w":64,"h":80},
          "rotated":true,"trimmed":true}},"meta":{"size":{"w":256,"h":128}}})");
  const SSFrameVertexInfo& info = config.ssFrames.at("run")->at(0);
  // The frame spans x 30 to 80 and y 40 to 100 in a 256 x 128 atlas, which gives v from 0.21875 at
  // the bottom to 0.6875 at the top.
  const float u0 = 30.0f / 256, u1 = 80.0f / 256, vb = 1 - 100.0f / 128, vt = 1 - 40.0f / 128;
  const float left = (4 - 0.5f * 64) / 100, right = (54 - 0.5f * 64) / 100;
  const float bottom = (80.0f - 6 - 60 - 0.2f * 80) / 100, top = (80.0f - 6 - 0.2f * 80) / 100;
  EXPECT_EQ(info.uv, (std::array<engine::Vector2, 4>{{{u0, vb}, {u1, vb}, {u1, vt}, {u0, vt}}}));
  EXPECT_EQ(info.vertices,
            (std::array<engine::Vector3, 4>{
                {{left, bottom, 0}, {right, bottom, 0}, {right, top, 0}, {left, top, 0}}}));
  EXPECT_EQ(info.frame.w, 50);
}

// Covers one line of each kind: leading blanks are trimmed, the empty line and the two-field line
// "short,1" are skipped, and a fourth field is ignored.
TEST(SpriteSheetsConfigTest, ParseAnchorReadsNameAndTwoFloatsPerLine) {
  const auto anchors = SpriteSheetsConfig::ParseAnchor("  a,1.5,2\n\nshort,1\r\nb,-3,4,extra\n");
  ASSERT_EQ(anchors.size(), 2u);
  EXPECT_EQ(anchors.at("a"), (engine::Vector3{1.5f, 2, 1}));
  EXPECT_EQ(anchors.at("b"), (engine::Vector3{-3, 4, 1}));
  EXPECT_EQ(SpriteSheetsConfig::GetFrameKey("a", "run", 1), "");
}

}  // namespace
