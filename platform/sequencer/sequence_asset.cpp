/*
 * Turns a sequence's JSON text into an engine object. Load parses the text and reads the tracks in
 * order, making each track and clip asset through the type registry and then setting its fields.
 * The readers throw at the first thing that does not fit, and Load turns the exception into an
 * error string. The engine object is created last, so a failed read leaves none behind.
 */
#include "platform/sequencer/sequence_asset.h"

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/engine/engine.h"
#include "platform/engine/format.h"
#include "platform/reflect/convert.h"

namespace sequencer {
namespace {

using nlohmann::json;

struct LoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

template <class Base>
std::shared_ptr<Base> Make(const reflect::Registry& registry, const json& description,
                           const char* what, const engine::JsonFieldRules& rules) {
  const json type = description.value("type", json());
  if (!type.is_string()) throw LoadError(engine::Format("a {0} needs a \"type\"", what));
  const std::string typeName = type.get<std::string>();
  const reflect::Type* found = registry.Find(typeName);
  if (found == nullptr) {
    throw LoadError(engine::Format("unknown {0} type \"{1}\"", what, typeName));
  }
  if (!found->CanMakeShared()) {
    throw LoadError(engine::Format("{0} has no parameterless constructor", typeName));
  }
  reflect::ObjectRef made = found->MakeShared();
  // Null when the registered type does not derive from Base, as when a clip asset's type is given
  // for a track.
  auto* object = static_cast<Base*>(found->UpcastTo(made.pointer, typeid(Base)));
  if (object == nullptr) throw LoadError(engine::Format("{0} is not a {1}", typeName, what));
  const reflect::Value target(made);
  const json fields = description.value("fields", json::object());
  if (!fields.is_object())
    throw LoadError(engine::Format("{0}: \"fields\" is not an object", typeName));
  for (const auto& [name, value] : fields.items()) {
    engine::ApplyJsonField(target, name, value, rules);
  }
  // Shares ownership of the whole made object while pointing at its Base part, whose address may
  // differ from the object's own.
  return std::shared_ptr<Base>(made.owner, object);
}

double Number(const json& description, const char* key, double fallback) {
  // A missing key and an explicit null both end up as null here and give the fallback. A value of
  // another kind, such as "soon", is an error.
  const json value = description.value(key, json());
  if (value.is_null()) return fallback;
  if (!value.is_number()) throw LoadError(engine::Format("\"{0}\" is not a number", key));
  return value.get<double>();
}

Clip ReadClip(const reflect::Registry& registry, const json& description,
              const engine::JsonFieldRules& rules) {
  if (!description.is_object()) throw LoadError("a clip is an object");
  Clip clip;
  clip.displayName = description.value("name", "");
  clip.start = Number(description, "start", 0);
  clip.duration = Number(description, "duration", 0);
  if (description.contains("asset")) {
    clip.asset = Make<ClipAsset>(registry, description["asset"], "clip asset", rules);
    // Make has already set the fields, so the hook sees their loaded values.
    clip.asset->OnLoaded();
  } else {
    clip.asset = std::make_shared<ClipAsset>();
  }
  return clip;
}

std::shared_ptr<Track> ReadTrack(const reflect::Registry& registry, const json& description,
                                 const engine::JsonFieldRules& rules) {
  if (!description.is_object()) throw LoadError("a track is an object");
  std::shared_ptr<Track> track = Make<Track>(registry, description, "track", rules);
  track->SetName(description.value("name", ""));
  for (const json& clip : description.value("clips", json::array())) {
    track->AddClip(ReadClip(registry, clip, rules));
  }
  for (const json& marker : description.value("markers", json::array())) {
    if (!marker.is_object()) throw LoadError("a marker is an object");
    Marker read{Number(marker, "time", 0), nullptr};
    // Without a string signal the marker keeps a null signal but is still added, so its time
    // counts towards the sequence's length.
    if (const json signal = marker.value("signal", json()); signal.is_string()) {
      read.signal = SignalAsset::Named(signal.get<std::string>());
    }
    track->AddMarker(std::move(read));
  }
  return track;
}

// Starting from 0 makes an empty sequence last 0. With a clip ending at 1 and a marker at 1.75,
// the result is 1.75.
double LatestEnd(const std::vector<std::shared_ptr<Track>>& tracks) {
  double latest = 0;
  for (const auto& track : tracks) {
    for (const Clip& clip : track->clips()) latest = std::max(latest, clip.end());
    for (const Marker& marker : track->markers()) latest = std::max(latest, marker.time);
  }
  return latest;
}

}  // namespace

SequenceAsset::SequenceAsset(std::string name, double duration,
                             std::vector<std::shared_ptr<Track>> tracks)
    : Object(std::move(name)), duration_(duration), tracks_(std::move(tracks)) {}

SequenceAsset::Loaded SequenceAsset::Load(std::string name, std::string_view jsonText,
                                          const reflect::Registry& registry,
                                          engine::AssetResolver resolveAsset) {
  // The last argument turns parse exceptions off: malformed text comes back as a discarded value,
  // checked below.
  const json description = json::parse(jsonText, nullptr, false);
  if (description.is_discarded() || !description.is_object()) {
    return {nullptr, "sequence asset: not a JSON object"};
  }
  engine::JsonFieldRules rules;
  rules.resolveAsset = std::move(resolveAsset);
  try {
    std::vector<std::shared_ptr<Track>> tracks;
    for (const json& track : description.value("tracks", json::array())) {
      tracks.push_back(ReadTrack(registry, track, rules));
    }
    // A duration that is present wins even when it is shorter than the content: 0.5 stays 0.5 with
    // a marker at 1.75. A null one also counts as present and reads as 0.
    const double duration =
        description.contains("duration") ? Number(description, "duration", 0) : LatestEnd(tracks);
    auto* asset = engine::Engine::Current().CreateObject<SequenceAsset>(std::move(name), duration,
                                                                        std::move(tracks));
    return {asset, {}};
  } catch (const std::exception& error) {
    return {nullptr, std::string("sequence asset: ") + error.what()};
  }
}

// Builds a new list on each call, one entry per track without merging equal names. Entries share
// ownership of their tracks.
std::vector<Output> SequenceAsset::outputs() const {
  std::vector<Output> outputs;
  outputs.reserve(tracks_.size());
  for (const auto& track : tracks_) outputs.push_back({track->name(), track});
  return outputs;
}

}  // namespace sequencer
