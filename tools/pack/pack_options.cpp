/*
 * Turns the command line words into a PackCommand in one pass from left to right. Options may
 * stand before, between or after the two folders, because the other words are gathered and counted
 * at the end. The first problem ends the parse with an error text, and source and shipped are
 * filled in only after all checks, so a caller must look at error before using the rest.
 */
#include "tools/pack/pack_options.h"

#include <charconv>

namespace pack {
namespace {

// Splits at the last '=', so a head may contain one itself: "aa/x=y=2" gives the head "aa/x=y"
// with level 2. Without any '=' the whole value is the head and the level is 0.
bool AddLeftOut(const std::string& value, PackOptions& options) {
  const auto equals = value.rfind('=');
  if (equals == std::string::npos) {
    if (value.empty()) return false;
    options.leaveOut.emplace_back(value, 0);
    return true;
  }
  const std::string level = value.substr(equals + 1);
  int parsed = 0;
  const auto [end, error] = std::from_chars(level.data(), level.data() + level.size(), parsed);
  // from_chars stops at the first character that does not fit, so the end check is what turns down
  // "2x", parsed as 2 with the x left over. A number too large for an int comes back through
  // error.
  if (equals == 0 || level.empty() || error != std::errc() || end != level.data() + level.size() ||
      parsed < 0) {
    return false;
  }
  options.leaveOut.emplace_back(value.substr(0, equals), parsed);
  return true;
}

}  // namespace

const char* const kPackUsage =
    "usage: dravel-pack [--platform NAME] [--split FOLDER]... [--single] "
    "[--label LABEL=PREFIX]... [--leave-out HEAD[=LEVEL]]... [--packet-out FOLDER] SOURCE SHIPPED";

PackCommand ParsePackArguments(const std::vector<std::string>& arguments) {
  PackCommand command;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    if (argument == "--single") {
      command.options.singleBundle = true;
    } else if (argument == "--platform" || argument == "--split" || argument == "--label" ||
               argument == "--leave-out" || argument == "--packet-out") {
      if (!hasValue) {
        command.error = argument + " needs a value";
        return command;
      }
      // The next word is the value whatever it looks like: "--platform --single" sets the platform
      // to "--single". The increment keeps the loop from reading that word again as an argument.
      const std::string& value = arguments[++i];
      if (argument == "--platform") {
        command.options.platform = value;
      } else if (argument == "--split") {
        command.options.splitFolders.push_back(value);
      } else if (argument == "--packet-out") {
        command.options.packetOut = value;
      } else if (argument == "--leave-out") {
        if (!AddLeftOut(value, command.options)) {
          command.error =
              "--leave-out wants HEAD or HEAD=LEVEL with a level of 0 or more, got " + value;
          return command;
        }
      } else {
        // Splits at the first '=', unlike the leave-out values, so a prefix may contain one. An
        // empty prefix is accepted and matches every key: "all=" labels all assets.
        const auto equals = value.find('=');
        if (equals == std::string::npos || equals == 0) {
          command.error = "--label wants LABEL=PREFIX, got " + value;
          return command;
        }
        command.options.labels.emplace_back(value.substr(0, equals), value.substr(equals + 1));
      }
    } else if (argument.starts_with("--")) {
      command.error = "unknown option " + argument;
      return command;
    } else {
      positional.push_back(argument);
    }
  }
  if (positional.size() != 2) {
    command.error = "SOURCE and SHIPPED are needed";
    return command;
  }
  // Checked after the loop because the two options may come in either order.
  if (!command.options.leaveOut.empty() && command.options.packetOut.empty()) {
    command.error = "--leave-out needs --packet-out";
    return command;
  }
  command.source = positional[0];
  command.shipped = positional[1];
  return command;
}

}  // namespace pack
