#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/mesh_filter.h"
#include "platform/engine/object.h"
#include "platform/engine/text_asset.h"
#include "ui/multicast.h"
#include "ui/sprite_sheets_config.h"

// Plays frame animations out of one atlas on the four-vertex quad of its object's mesh. Frames
// are prepared once when the description is read; a frame step only writes the mesh when the
// shown frame changes, and allocates nothing. Main thread only.
class SpriteSheets final : public engine::Behaviour {
 public:
  using SpriteSheetDelegate = Mox::Dravel::Listener<const std::string&>;
  using SpriteSheetEventDelegate = Mox::Dravel::Listener<const std::string&, const std::string&>;

  Mox::Dravel::Multicast<const std::string&> Complete;
  Mox::Dravel::Multicast<const std::string&, const std::string&> Events;
  engine::Ref<engine::TextAsset> dataAsset;
  engine::Vector2 anchor{0.5f, 0.2f};
  std::array<engine::Vector3, 4> vertices{};
  std::array<engine::Vector2, 4> uv{};
  bool isDebug = false;
  std::string nextLoopAnimation;
  SpriteSheetsConfig spriteSheetsConfig;
  // What every frame step reads, kept together and next to the shown-frame state below, so a
  // step over many components touches few cache lines of each.
  std::string action = "run";
  std::string lastAction;
  bool inited = false;
  bool isPlaying = true;
  bool isLoop = true;
  float timeScale = 1;
  float frameTime = 1.0f / 15;
  float totalTime = 0;
  std::int32_t frameIndex = 0;
  SSActionFrames playingFrames;
  engine::Ref<engine::MeshFilter> meshFilter;

  // Builds the frame table from `dataAsset` and gives the mesh holder a new mesh. Without a
  // mesh holder it logs an error and leaves the component uninitialised.
  void Init();
  void UpdateFrame(float deltaTime);

  void Play(const std::string& actionName);
  void Pause() { isPlaying = false; }
  void SetAnimation(const std::string& actionName, bool loop);
  void SetNextLoopAnimation(const std::string& actionName) { nextLoopAnimation = actionName; }
  const std::string& GetCurrentAction() const { return action; }
  // One registration per callback, however often it is added.
  void AddComplete(const SpriteSheetDelegate& callback);
  void AddEvents(const SpriteSheetEventDelegate& evts);
  float GetTimeScale() const { return timeScale; }
  void SetTimeScale(float scale) { timeScale = scale; }
  bool IsValidAnimation(const std::string& name) const;
  static bool IsEditing() { return false; }
  static std::string GetFrameKey(const std::string& name, const std::string& action, int index);

  // Reached by name from animation events.
  void OnComplete();
  void TriggerAnimationEnd(const std::string& name);
  void OnEvent(const std::string& param);

  void Awake() override { Init(); }
  void Update() override;

 private:
  void CheckFrameChange();
  void ShowFrame();
  // meshFilter's object while it is alive, else null; looked up again only when the field names
  // another filter or the filter died, so a step takes no reference.
  engine::MeshFilter* LiveMeshFilter();

  // What the mesh shows, so a step that stays on one frame leaves the mesh alone.
  const engine::Mesh* shownMesh_ = nullptr;
  std::int32_t shownIndex_ = -1;
  SSActionFrames shownFrames_;
  engine::Ref<engine::MeshFilter> liveFilterRef_;
  engine::MeshFilter* liveFilter_ = nullptr;
};
