#pragma once

#include <string>
#include <utility>
#include <vector>

namespace pack {

// How the packer groups files into bundles and names them.
struct PackOptions {
  // The first segment of every bundle id ("aa/Android/...").
  std::string platform = "Android";
  // Folders (relative to SOURCE) whose entries each get their own bundle: with "loom", the
  // files under "loom/login/" go into "Android/loom_assets_loom/login.bundle". By default a
  // bundle holds one top-level folder.
  std::vector<std::string> splitFolders;
  // Everything in one bundle.
  bool singleBundle = false;
  // (label, key prefix): every asset whose key starts with the prefix carries the label.
  std::vector<std::pair<std::string, std::string>> labels;
  // (path head, download level): a packet build. Every bundle whose path in the missing-file
  // list ("aa/" followed by its id) starts with a head stays out of SHIPPED/aa and goes to
  // packetOut/aa instead, listed in SHIPPED/aa/miss.md5.txt with the level of the first head
  // that matches.
  std::vector<std::pair<std::string, int>> leaveOut;
  // The download root for the left-out bundles, as a content server serves it.
  std::string packetOut;
};

struct PackCommand {
  std::string source;
  std::string shipped;
  PackOptions options;
  std::string error;  // empty when the arguments were understood
};

// dravel-pack [--platform NAME] [--split FOLDER]... [--single] [--label LABEL=PREFIX]...
//             [--leave-out HEAD[=LEVEL]]... [--packet-out FOLDER] SOURCE SHIPPED
PackCommand ParsePackArguments(const std::vector<std::string>& arguments);
extern const char* const kPackUsage;

}  // namespace pack
