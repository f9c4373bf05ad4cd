/*
 * Turns the command line into either a filled PlayerOptions or one error message. The parser walks
 * the arguments as name and value pairs and stops at the first fault; the required folders are
 * checked only after the walk, so a bad option is reported ahead of a missing folder. Paths are
 * taken as text, without a look at the disk.
 */
#include "player/player_options.h"

#include <charconv>
#include <map>

namespace player {
namespace {

// Succeeds only when the whole text is the number. For "10x" from_chars reads 10 without an error
// but stops at the x, so comparing stop with end is what rejects it; empty text and values too
// large for the type come back as errors.
template <class Number>
bool ParseNumber(const std::string& text, Number& value) {
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end;
}

// Keys are matched exactly, case included, and are repeated by hand in the usage text.
const std::map<std::string, engine::RuntimePlatform>& Platforms() {
  static const std::map<std::string, engine::RuntimePlatform> platforms = {
      {"android", engine::RuntimePlatform::Android},
      {"windows", engine::RuntimePlatform::WindowsPlayer},
      {"editor", engine::RuntimePlatform::WindowsEditor},
      {"ios", engine::RuntimePlatform::IPhonePlayer},
      {"other", engine::RuntimePlatform::LinuxPlayer},
  };
  return platforms;
}

}  // namespace

const char* PlayerUsage() {
  return "usage: dravel-player --data SHIPPED --persistent DIR [--frames N] [--max-seconds S]\n"
         "                     [--fps F] [--platform android|windows|editor|ios|other]\n"
         "                     [--native ANSWERS.json] [--trust-authority PEM]...\n"
         "                     [--device-level 0|1|2]\n";
}

ParsedOptions ParsePlayerOptions(const std::vector<std::string>& arguments) {
  PlayerOptions options;
  auto fail = [](std::string error) { return ParsedOptions{std::nullopt, std::move(error)}; };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& name = arguments[i];
    // This comes before the name is looked at, so an unknown option in last place is also reported
    // as needing a value. A value may itself look like an option: "--data --fps" takes "--fps" as
    // the folder.
    if (i + 1 >= arguments.size()) return fail(name + " needs a value");
    const std::string& value = arguments[++i];
    if (name == "--data") {
      options.data = value;
    } else if (name == "--persistent") {
      options.persistent = value;
    } else if (name == "--frames") {
      long frames = 0;
      if (!ParseNumber(value, frames) || frames < 0) return fail("--frames: not a count: " + value);
      options.frames = frames;
    } else if (name == "--max-seconds") {
      double seconds = 0;
      if (!ParseNumber(value, seconds) || seconds < 0) {
        return fail("--max-seconds: not a duration: " + value);
      }
      options.maxSeconds = seconds;
    } else if (name == "--fps") {
      if (!ParseNumber(value, options.fps) || options.fps < 0) {
        return fail("--fps: not a rate: " + value);
      }
    } else if (name == "--platform") {
      auto found = Platforms().find(value);
      if (found == Platforms().end()) return fail("--platform: unknown platform: " + value);
      options.platform = found->second;
    } else if (name == "--native") {
      options.native = value;
    } else if (name == "--trust-authority") {
      // Repeats add up here, in order; a repeat of another option replaces its earlier value.
      options.trustAuthorities.push_back(value);
    } else if (name == "--device-level") {
      int level = 0;
      if (!ParseNumber(value, level) || level < 0 || level > 2) {
        return fail("--device-level: not 0, 1 or 2: " + value);
      }
      options.deviceLevel = level;
    } else {
      return fail("unknown option: " + name);
    }
  }
  // An option given with an empty value ends here too, just like one left out.
  if (options.data.empty()) return fail("--data is required");
  if (options.persistent.empty()) return fail("--persistent is required");
  return {options, {}};
}

}  // namespace player
