/*
 * Parses the command line and runs one Player with the launcher's start and end hooks; bad options
 * print the reason and the usage, and exit with 2.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "player/player.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  player::ParsedOptions parsed = player::ParsePlayerOptions(arguments);
  if (!parsed.options) {
    std::fprintf(stderr, "dravel-player: %s\n%s", parsed.error.c_str(), player::PlayerUsage());
    return 2;
  }
  return player::Player(*parsed.options, &player::Player::AttachLauncher,
                        &player::Player::EndLauncher)
      .Run();
}
