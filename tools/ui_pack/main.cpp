/*
 * Packs one UI package folder into a content folder and prints the written keys; exits with 2 for
 * wrong arguments, 1 for a failed pack.
 */
#include <iostream>

#include "tools/ui_pack/ui_packer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: dravel-ui-pack PACKAGE_FOLDER CONTENT\n";
    return 2;
  }
  const uipack::UIPacker::Result result = uipack::UIPacker::Pack(argv[1], argv[2]);
  if (!result.ok()) {
    std::cerr << "dravel-ui-pack: " << result.error << "\n";
    return 1;
  }
  for (const auto& key : result.keys) std::cout << key << "\n";
  return 0;
}
