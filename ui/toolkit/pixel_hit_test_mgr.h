#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ui/toolkit/pixel_hit_test.h"

namespace Loomkit {

// The pixel masks of buttons with irregular shapes, from pixel packs loaded by asset key through
// the asset facade (a pack stays referenced for the process). Masks are filed by pack key: a pack
// under "LOOM" goes into "common", any other under its url's folder. Main thread only.
class PixelHitTestMgr {
 public:
  static constexpr const char* kCommonKey = "common";
  using Masks = std::map<std::string, std::shared_ptr<PixelHitTest>, std::less<>>;
  using ActionBool = std::function<void(bool success)>;

  static PixelHitTestMgr& inst();

  // Files the pack at `url` unless it is filed or loading; `onComplete` (may be none) gets
  // whether its masks are filed. Calls for an url still loading are answered with that load, in
  // call order.
  void loadConfig(const std::string& url, ActionBool onComplete);
  // Loads the pack at `url` and files its masks, whatever is filed already.
  void initConfigFromCache(const std::string& url, ActionBool onComplete);
  // The mask named by `subkey` (without extension) in "common"; without one, by an "ui://" url in
  // "common", else by the url's folder and file name. Null when there is none.
  std::shared_ptr<PixelHitTest> GetPixelHitTest(const std::string& url,
                                                const std::string& subkey = "") const;

  // The url without extension and without the part from its last '/' (the whole url without
  // extension when it has no '/').
  static std::string KeyOf(const std::string& url);
  // Masks live for the process; tests start afresh.
  void ResetForTests();

 private:
  void File(const std::string& url, const std::string& key, Masks masks);
  void Answer(const std::string& url, bool success);

  std::map<std::string, Masks, std::less<>> _map;
  // Packs under "LOOM" share one key, so they are known loaded by their url.
  std::set<std::string, std::less<>> _loadedUrls;
  std::map<std::string, std::vector<ActionBool>, std::less<>> _loading;
};

}  // namespace Loomkit
