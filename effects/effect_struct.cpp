/*
 * Parses an effect description from JSON into plain structs. ReadEffectStruct parses the text,
 * then a RecordReader per JSON object fills fields that already hold their defaults, descending
 * through tracks and clips. Scalars that do not fit are skipped, whereas a wrong container throws
 * a ReadError, which ends the whole reading and becomes the returned error. Each reader carries
 * its path, so the message can name the place.
 */
#include "effects/effect_struct.h"

#include <cstdint>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace Vexel {
namespace {

using Json = nlohmann::json;

// Stays internal: ReadEffectStruct catches it and returns its text.
struct ReadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The fields of one JSON record, read the serialiser's way; `where` names the record in errors.
class RecordReader {
 public:
  // Keeps a reference to the record, so the parsed document must outlive the reader.
  RecordReader(const Json& record, std::string where) : record_(record), where_(std::move(where)) {
    if (!record_.is_object()) throw ReadError(Describe() + " is not a record");
  }

  void Text(const char* key, std::string& into) const {
    const Json* value = Member(key);
    if (value != nullptr && value->is_string()) into = value->get<std::string>();
  }
  void Float(const char* key, float& into) const {
    const Json* value = Member(key);
    if (value != nullptr && value->is_number()) into = static_cast<float>(value->get<double>());
  }
  void Integer(const char* key, std::int32_t& into) const {
    const Json* value = Member(key);
    if (value == nullptr || !value->is_number_integer()) return;
    // Checked before the signed conversion, because 18446744073709551615 would turn into -1 there
    // and pass the range test below.
    if (value->is_number_unsigned() && value->get<std::uint64_t>() > kInt32Max) return;
    const auto number = value->get<std::int64_t>();
    if (number < std::numeric_limits<std::int32_t>::min() || number > kInt32Max) return;
    into = static_cast<std::int32_t>(number);
  }
  // Components are read one by one, so {"y": 2} changes y and leaves x and z as they were.
  void Vector(const char* key, engine::Vector3& into) const {
    const Json* value = Member(key);
    if (value == nullptr) return;
    const RecordReader vector(*value, Path(key));
    vector.Float("x", into.x);
    vector.Float("y", into.y);
    vector.Float("z", into.z);
  }
  template <class Item, class ReadItem>
  void List(const char* key, std::vector<Item>& into, ReadItem readItem) const {
    const Json* value = Member(key);
    if (value == nullptr) return;
    if (!value->is_array()) throw ReadError(Path(key) + " is not a list");
    // Reached just for a real list; a missing or null one returns earlier and keeps the present
    // items.
    into.clear();
    for (std::size_t i = 0; i < value->size(); ++i) {
      // The index goes into the path, giving messages such as "trackInfoList[1].trackClipStructs
      // is not a list".
      into.push_back(
          readItem(RecordReader((*value)[i], Path(key) + "[" + std::to_string(i) + "]")));
    }
  }

 private:
  static constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

  // Null counts as missing.
  const Json* Member(const char* key) const {
    const auto found = record_.find(key);
    return found == record_.end() || found->is_null() ? nullptr : &*found;
  }
  std::string Describe() const { return where_.empty() ? "the description" : where_; }
  // The top record has an empty path, so its keys appear without a leading dot.
  std::string Path(const char* key) const { return where_.empty() ? key : where_ + "." + key; }

  const Json& record_;
  std::string where_;
};

TrackClipStruct ReadClip(const RecordReader& reader) {
  TrackClipStruct clip;
  reader.Text("clipName", clip.clipName);
  reader.Float("endTime", clip.endTime);
  reader.Vector("dest", clip.dest);
  return clip;
}

TrackInfoStruct ReadTrack(const RecordReader& reader) {
  TrackInfoStruct track;
  reader.Text("trackName", track.trackName);
  reader.Text("gameObjectName", track.gameObjectName);
  reader.Text("lmkUrl", track.lmkUrl);
  reader.Text("particleName", track.particleName);
  // Goes through an integer that starts at the default kind, so a skipped value leaves it
  // unchanged. The number is not checked against the known kinds: 16 stays 16.
  auto kind = static_cast<std::int32_t>(track.timelineTrackType);
  reader.Integer("timelineTrackType", kind);
  track.timelineTrackType = static_cast<TimelineTrackType>(kind);
  reader.Vector("start", track.start);
  reader.List("trackClipStructs", track.trackClipStructs, ReadClip);
  return track;
}

}  // namespace

EffectStructReading ReadEffectStruct(std::string_view json) {
  Json parsed;
  try {
    parsed = Json::parse(json);
  } catch (const Json::parse_error& error) {
    return {std::nullopt, error.what()};
  }
  try {
    // The empty path marks the top record, which errors call "the description".
    const RecordReader reader(parsed, "");
    EffectStruct effect;
    reader.Text("pkgPath", effect.pkgPath);
    reader.Text("pkgName", effect.pkgName);
    reader.Text("pkgItemName", effect.pkgItemName);
    reader.Text("gameObjectName", effect.gameObjectName);
    reader.Text("timelineName", effect.timelineName);
    reader.Integer("mode", effect.mode);
    reader.List("trackInfoList", effect.trackInfoList, ReadTrack);
    return {std::move(effect), {}};
  } catch (const ReadError& error) {
    // One bad container discards the fields read so far; the caller never gets a partial effect.
    return {std::nullopt, error.what()};
  }
}

}  // namespace Vexel
