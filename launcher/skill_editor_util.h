#pragma once

namespace Mox::Frame {

// The skill editor's hooks into the global Lua state. Main thread only.
class SkillEditorUtil {
 public:
  // The content's own setting change, run by the skill editor's tools module; a script error
  // reaches the caller.
  static void changeSkillEditorSetting();
  // Nothing to compute on this side.
  static void generateBattleMd5() {}
};

}  // namespace Mox::Frame
