#include "ui/sprite_sheets.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <tuple>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"

namespace {

constexpr std::array<engine::Vector3, 4> kQuadVertices{
    {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}}};
constexpr std::array<engine::Vector2, 4> kQuadUV{
    {{0.071f, 0.09f}, {0.142f, 0.09f}, {0.142f, 0.284f}, {0.071f, 0.284f}}};
constexpr std::array<int, 6> kQuadTriangles{0, 2, 1, 0, 3, 2};

// Components playing one atlas with one anchor share its prepared frames, so the text is read
// once and a frame step over many of them reads one copy. A table stays listed while a component
// holds its frames. Anchors are compared by their bits, which orders every float.
using TableKey = std::tuple<std::string, std::uint32_t, std::uint32_t>;
std::map<TableKey, std::map<std::string, SSActionFrames, std::less<>>>& SharedTables() {
  static std::map<TableKey, std::map<std::string, SSActionFrames, std::less<>>> tables;
  return tables;
}

bool Unheld(const std::map<std::string, SSActionFrames, std::less<>>& table) {
  return std::all_of(table.begin(), table.end(),
                     [](const auto& entry) { return entry.second.use_count() <= 1; });
}

void ReadFrames(SpriteSheetsConfig& config, const std::string& text) {
  auto& tables = SharedTables();
  const TableKey key{text, std::bit_cast<std::uint32_t>(config.anchor.x),
                     std::bit_cast<std::uint32_t>(config.anchor.y)};
  if (const auto found = tables.find(key); found != tables.end()) {
    config.ssFrames = found->second;
    return;
  }
  // A text that fails prints its failure again for each component, as if read alone.
  if (!config.ParseData(text)) return;
  std::erase_if(tables, [](const auto& entry) { return Unheld(entry.second); });
  tables.emplace(key, config.ssFrames);
}

}  // namespace

void SpriteSheets::Init() {
  spriteSheetsConfig = SpriteSheetsConfig();
  spriteSheetsConfig.anchor = anchor;
  if (engine::TextAsset* text = dataAsset.get()) ReadFrames(spriteSheetsConfig, text->text());

  meshFilter = GetComponent<engine::MeshFilter>();
  if (!meshFilter) {
    engine::Debug::LogError("SpriteSheets on " + gameObject()->name() + ": no mesh filter");
    return;
  }
  meshFilter->SetMesh(engine::Engine::Current().CreateObject<engine::Mesh>());
  vertices = kQuadVertices;
  uv = kQuadUV;
  engine::Mesh* mesh = meshFilter->mesh();
  shownMesh_ = nullptr;
  mesh->SetVertices(vertices);
  mesh->SetTriangles(kQuadTriangles);
  mesh->SetUV(uv);

  inited = true;
  CheckFrameChange();
  ShowFrame();
}

void SpriteSheets::Update() {
  UpdateFrame(engine::Time::deltaTime());
}

void SpriteSheets::UpdateFrame(float deltaTime) {
  if (!inited || !isPlaying) return;
  // A scale below 0 would run the index backwards out of the frames: it freezes like 0. A frame
  // time that is not a positive number has no whole frames in it.
  if (!(timeScale > 0) || !(frameTime > 0) || !std::isfinite(frameTime)) return;

  float advance = timeScale * deltaTime;
  if (!(advance > 0)) advance = 0;
  const float t = advance + totalTime;
  // Whole frames counted in 64 bits and capped, so no delta overflows the index; past the cap
  // the carried time means nothing and is dropped.
  constexpr float kMostFrames = float(std::numeric_limits<std::int32_t>::max());
  const float frames = t / frameTime;
  std::int64_t k = 0;
  if (!(frames >= 0)) {
    // A carried time below zero or not a number counts no frame; converting it would be undefined.
    totalTime = std::isfinite(t) ? t : 0;
  } else if (frames < kMostFrames) {
    // The conversion truncates toward zero, and float(k) is the truncated quotient exactly.
    k = std::int64_t(frames);
    totalTime = t - frameTime * float(k);
  } else {
    k = std::int64_t(kMostFrames);
    totalTime = 0;
  }
  std::int64_t index = std::int64_t(frameIndex) + k;

  if (playingFrames) {
    const auto count = std::int64_t(playingFrames->size());
    if (index >= count && isLoop) index %= count;
  }
  frameIndex =
      std::int32_t(std::min<std::int64_t>(index, std::numeric_limits<std::int32_t>::max()));
  if (playingFrames && frameIndex >= std::int64_t(playingFrames->size()) && !isLoop) {
    const std::string completed = action;
    Complete.Invoke(completed);
    if (!nextLoopAnimation.empty()) {
      SetAnimation(nextLoopAnimation, true);
      nextLoopAnimation.clear();
      frameIndex = 0;
    }
  }
  CheckFrameChange();
  ShowFrame();
}

void SpriteSheets::CheckFrameChange() {
  if (playingFrames && lastAction == action) return;
  const auto found = spriteSheetsConfig.ssFrames.find(action);
  if (found == spriteSheetsConfig.ssFrames.end()) return;
  lastAction = action;
  playingFrames = found->second;
  frameIndex = 0;
  totalTime = 0;
}

void SpriteSheets::ShowFrame() {
  if (!playingFrames || frameIndex < 0 || frameIndex >= std::int64_t(playingFrames->size())) {
    return;
  }
  engine::MeshFilter* filter = LiveMeshFilter();
  if (filter == nullptr) return;
  engine::Mesh* mesh = IsEditing() ? filter->sharedMesh() : filter->mesh();
  if (mesh == shownMesh_ && playingFrames == shownFrames_ && frameIndex == shownIndex_) return;
  shownMesh_ = mesh;
  // Copying the same frames again would cost two atomic count changes per step.
  if (shownFrames_ != playingFrames) shownFrames_ = playingFrames;
  shownIndex_ = frameIndex;
  const SSFrameVertexInfo& shown = (*playingFrames)[std::size_t(frameIndex)];
  mesh->SetVertices(shown.vertices);
  mesh->SetUV(shown.uv);
}

engine::MeshFilter* SpriteSheets::LiveMeshFilter() {
  // Main thread only: an owner that still holds the filter keeps it in memory until the caller
  // is done with it.
  if (liveFilter_ == nullptr || !(liveFilterRef_ == meshFilter) || meshFilter.weak().expired() ||
      liveFilter_->destroyed()) {
    liveFilter_ = meshFilter.get();
    liveFilterRef_ = meshFilter;
  }
  return liveFilter_;
}

void SpriteSheets::Play(const std::string& actionName) {
  action = actionName;
  isPlaying = true;
}

void SpriteSheets::SetAnimation(const std::string& actionName, bool loop) {
  action = actionName;
  isLoop = loop;
  nextLoopAnimation.clear();
}

void SpriteSheets::AddComplete(const SpriteSheetDelegate& callback) {
  Complete.Remove(callback);
  Complete.Add(callback);
}

void SpriteSheets::AddEvents(const SpriteSheetEventDelegate& evts) {
  Events.Remove(evts);
  Events.Add(evts);
}

bool SpriteSheets::IsValidAnimation(const std::string& name) const {
  return spriteSheetsConfig.ssFrames.contains(name);
}

std::string SpriteSheets::GetFrameKey(const std::string&, const std::string&, int) {
  return "";
}

void SpriteSheets::OnComplete() {
  Complete.Invoke(action);
}

void SpriteSheets::TriggerAnimationEnd(const std::string&) {
  Complete.Invoke(action);
}

void SpriteSheets::OnEvent(const std::string& param) {
  Events.Invoke(action, param);
}
