/*
 * Turns the JSON description of an atlas into quads ready for a mesh, grouped into one list of
 * frames per action. Init stores the anchor and hands the text to ParseData, which reads it into
 * an SSRoot, sorts the entries by the action and number in their names and has Prepare work out
 * each quad. The anchor and the pixel2pos scales go into those quads, so a change to them shows
 * only after another parse. The reading helpers throw on bad input, and ParseData turns that into
 * a printed line and false.
 */
#include "ui/sprite_sheets_config.h"

#include <nlohmann/json.hpp>

// GCC 12 reports a false -Wmaybe-uninitialized inside libstdc++'s regex compiler when the
// sanitizers are on; the pragma covers only the standard headers' own code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop

#include <algorithm>
#include <charconv>
#include <iostream>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace {

using Json = nlohmann::ordered_json;

// A key that is absent or null reads as 0, and so does a key looked up in a value that is not an
// object, since find then gives end(). A number written with a fraction, even 10.0, is refused.
std::int32_t Int32(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return 0;
  if (!found->is_number_integer())
    throw std::runtime_error(std::string(key) + " is not an integer");
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  // The parser keeps non-negative integers as unsigned 64-bit. They are compared that way because
  // 18446744073709551615 would read as -1 through int64 and pass.
  const bool fits = found->is_number_unsigned()
                        ? found->get<std::uint64_t>() <= std::uint64_t(kMax)
                        : found->get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                              found->get<std::int64_t>() <= kMax;
  if (!fits) throw std::runtime_error(std::string(key) + " is out of the 32-bit range");
  const auto value = found->get<std::int64_t>();
  return static_cast<std::int32_t>(value);
}

const Json& Member(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_object()) {
    throw std::runtime_error(std::string("missing ") + key);
  }
  return *found;
}

SSSize ReadSize(const Json& object) {
  return {Int32(object, "w"), Int32(object, "h")};
}

SSFrame ReadFrame(const Json& object) {
  return {Int32(object, "x"), Int32(object, "y"), Int32(object, "w"), Int32(object, "h")};
}

// Absent blocks stay zero. The value() calls throw for an entry that is not an object or a flag
// that is not a boolean, which ends the whole parse.
SSFrameValue ReadFrameValue(const Json& object) {
  SSFrameValue value;
  if (const auto f = object.find("frame"); f != object.end()) value.frame = ReadFrame(*f);
  if (const auto f = object.find("spriteSourceSize"); f != object.end()) {
    value.spriteSourceSize = ReadFrame(*f);
  }
  if (const auto f = object.find("sourceSize"); f != object.end()) value.sourceSize = ReadSize(*f);
  value.rotated = object.value("rotated", false);
  value.trimmed = object.value("trimmed", false);
  return value;
}

SSRoot ReadRoot(const std::string& text) {
  const Json json = Json::parse(text);
  if (!json.is_object()) throw std::runtime_error("the description is not an object");
  SSRoot root;
  root.meta.size = ReadSize(Member(Member(json, "meta"), "size"));
  // ordered_json yields the entries in the order of the text, which later decides the order of the
  // actions and which of two equal frame numbers wins.
  for (const auto& [name, value] : Member(json, "frames").items()) {
    root.frames.emplace_back(name, ReadFrameValue(value));
  }
  return root;
}

// The digits come from the pattern's \d+, so only a value above 2147483647 fails. Leading zeros do
// not count: "007" and "7" name the same frame.
std::int32_t FrameNumber(const std::string& digits) {
  std::int32_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || end != digits.data() + digits.size()) {
    throw std::runtime_error("frame number " + digits + " is out of the 32-bit range");
  }
  return number;
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n\v\f");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n\v\f");
  return text.substr(first, last - first + 1);
}

}  // namespace

void SpriteSheetsConfig::Init(const std::string& sheetsData, engine::Vector2 ach) {
  anchor = ach;
  ParseData(sheetsData);
}

// With a 64 x 80 source, anchor (0.5, 0.2), scale 100 and a 50 x 60 trimmed part at (4, 6), left
// is (4 - 32) / 100 = -0.28 and bottom is (80 - 6 - 60 - 16) / 100 = -0.02. Measuring from the
// untrimmed picture keeps differently trimmed frames of one action in register.
SSFrameVertexInfo SpriteSheetsConfig::Prepare(const SSFrameValue& value,
                                              const SSSize& atlas) const {
  const auto f = [](std::int32_t v) { return static_cast<float>(v); };
  const float W = f(atlas.w), H = f(atlas.h);
  const float x = f(value.frame.x), y = f(value.frame.y);
  const float w = f(value.frame.w), h = f(value.frame.h);
  const float sx = f(value.spriteSourceSize.x), sy = f(value.spriteSourceSize.y);
  const float sw = f(value.spriteSourceSize.w), sh = f(value.spriteSourceSize.h);
  const float SW = f(value.sourceSize.w), SH = f(value.sourceSize.h);
  const float P = f(pixel2posX), Q = f(pixel2posY);

  const float u0 = x / W, u1 = (x + w) / W;
  // Pixel y runs down from the top edge and v runs up from the bottom, so the frame's lower edge,
  // y + h, gives the smaller v.
  const float vb = 1 - (y + h) / H, vt = 1 - y / H;
  const float left = (sx - anchor.x * SW) / P;
  const float right = (sx + sw - anchor.x * SW) / P;
  const float bottom = (SH - sy - sh - anchor.y * SH) / Q;
  const float top = (SH - sy - anchor.y * SH) / Q;

  SSFrameVertexInfo info;
  // Both arrays list the corners as bottom left, bottom right, top right, top left; the mesh's
  // triangle indices depend on this order.
  info.uv = {{{u0, vb}, {u1, vb}, {u1, vt}, {u0, vt}}};
  info.vertices = {{{left, bottom, 0}, {right, bottom, 0}, {right, top, 0}, {left, top, 0}}};
  info.frame = value.frame;
  return info;
}

bool SpriteSheetsConfig::ParseData(const std::string& sheetsData) {
  try {
    // `actions` below points into root.frames, so root must outlive it and its list must not
    // change once grouping starts.
    const SSRoot root = ReadRoot(sheetsData);
    if (root.meta.size.w <= 0 || root.meta.size.h <= 0) {
      throw std::runtime_error("the atlas size is not positive");
    }
    // \w also matches underscores and is greedy, so "hero-run_fast_1.png" gives action "run_fast"
    // and number 1. Names that do not match are skipped without an error.
    static const std::regex kFrameName(R"(\-(\w+)_(\d+)\.png)");
    // Actions in the order of their first frame, each its entries by frame number.
    std::vector<std::pair<std::string, std::map<std::int32_t, const SSFrameValue*>>> actions;
    for (const auto& [name, value] : root.frames) {
      std::smatch match;
      if (!std::regex_search(name, match, kFrameName)) continue;
      const std::string action = match[1].str();
      const std::int32_t number = FrameNumber(match[2].str());
      auto group = std::find_if(actions.begin(), actions.end(),
                                [&action](const auto& entry) { return entry.first == action; });
      if (group == actions.end()) group = actions.insert(actions.end(), {action, {}});
      // emplace leaves an existing number alone, so the earlier entry wins.
      group->second.emplace(number, &value);
    }
    // Everything that can fail on reading has passed by now, so such a failure leaves the old
    // table whole. A gap found below leaves only the new actions stored before it.
    ssFrames.clear();
    for (const auto& [action, numbered] : actions) {
      // Numbers are unique and not negative: they run 0..n-1 exactly when the largest is n-1.
      const std::int64_t count = std::int64_t(numbered.rbegin()->first) + 1;
      // Checked before any memory is reserved: numbers 0 and 2000000000 give a count of 2000000001
      // against 2 entries. The count is 64-bit because the largest 32-bit number plus one would
      // overflow.
      if (count != std::int64_t(numbered.size())) {
        throw std::runtime_error("action " + action + " has a gap in its frame numbers");
      }
      auto frames = std::make_shared<std::vector<SSFrameVertexInfo>>();
      frames->reserve(numbered.size());
      for (const auto& [number, value] : numbered)
        frames->push_back(Prepare(*value, root.meta.size));
      ssFrames[action] = std::move(frames);
    }
    return true;
  } catch (const std::exception& failure) {
    std::cout << failure.what() << std::endl;
    return false;
  }
}

// Fields after the third are ignored and a repeated name takes its last line. std::stof throws on
// a field that does not start with a number, and that exception reaches the caller.
std::map<std::string, engine::Vector3> SpriteSheetsConfig::ParseAnchor(
    const std::string& anchorText) {
  std::map<std::string, engine::Vector3> anchors;
  std::istringstream lines(anchorText);
  std::string line;
  while (std::getline(lines, line, '\n')) {
    // Also drops the carriage return that getline leaves on lines ending in \r\n.
    line = Trimmed(line);
    if (line.empty()) continue;
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string field; std::getline(parts, field, ',');) fields.push_back(field);
    if (fields.size() < 3) continue;
    anchors[fields[0]] = {std::stof(fields[1]), std::stof(fields[2]), 1};
  }
  return anchors;
}

std::string SpriteSheetsConfig::GetFrameKey(const std::string&, const std::string&, int) {
  return "";
}
