/*
 * Runs one pack from the command line: the parsed arguments go straight to the packer, and the
 * outcome becomes the exit code, 0 for a finished pack, 1 for a failed one and 2, with the usage
 * text, for arguments that were not understood.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tools/pack/pack_options.h"
#include "tools/pack/packer.h"

int main(int argc, char** argv) {
  const pack::PackCommand command =
      pack::ParsePackArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (!command.error.empty()) {
    std::cerr << "dravel-pack: " << command.error << "\n" << pack::kPackUsage << "\n";
    return 2;
  }
  const pack::Packer::Result result =
      pack::Packer::Pack(command.source, command.shipped, command.options);
  if (!result.ok()) {
    std::cerr << "dravel-pack: " << result.error << "\n";
    return 1;
  }
  std::cout << "dravel-pack: " << result.assets << " assets in " << result.bundles << " bundles -> "
            << command.shipped << "\n";
  return 0;
}
