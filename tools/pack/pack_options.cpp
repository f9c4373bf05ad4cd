#include "tools/pack/pack_options.h"

namespace pack {

const char* const kPackUsage =
    "usage: dravel-pack [--platform NAME] [--split FOLDER]... [--single] "
    "[--label LABEL=PREFIX]... SOURCE SHIPPED";

PackCommand ParsePackArguments(const std::vector<std::string>& arguments) {
  PackCommand command;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool hasValue = i + 1 < arguments.size();
    if (argument == "--single") {
      command.options.singleBundle = true;
    } else if (argument == "--platform" || argument == "--split" || argument == "--label") {
      if (!hasValue) {
        command.error = argument + " needs a value";
        return command;
      }
      const std::string& value = arguments[++i];
      if (argument == "--platform") {
        command.options.platform = value;
      } else if (argument == "--split") {
        command.options.splitFolders.push_back(value);
      } else {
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
  command.source = positional[0];
  command.shipped = positional[1];
  return command;
}

}  // namespace pack
