#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assets/asset_manager.h"
#include "assets/asset_test_content.h"
#include "platform/engine/audio_clip.h"
#include "platform/engine/input.h"
#include "platform/engine/screen.h"
#include "platform/engine/text_asset.h"
#include "platform/engine/texture.h"
#include "tools/ui_pack/ui_packer.h"
#include "ui/toolkit/font_manager.h"
#include "ui/toolkit/g_component.h"
#include "ui/toolkit/stage.h"
#include "ui/toolkit/timers.h"
#include "ui/toolkit/ui_content_scaler.h"
#include "ui/toolkit/ui_package.h"

namespace Loomkit::testing {

// UI packages built from source folders by the real UI packer, packed with the rest of the
// content by the real content packer, and added from the real catalogue through the asset
// facade. The toolkit's process-wide state is emptied before and after each test.
class UIContentTest : public Mox::Dravel::AssetContentTest {
 protected:
  UIContentTest() { ResetToolkit(); }
  ~UIContentTest() override {
    ResetToolkit();
    engine::Input::Reset();
    engine::Screen::Reset();
  }

  static void ResetToolkit() {
    UIPackage::RemoveAllPackages();
    Timers::inst().Clear();
    FontManager::ClearFontCache();
    UIContentScaler::scaleFactor = 1;
    UIContentScaler::adapterScale = 0;
  }

  // A UI package source folder: its description and PNG images of the given sizes.
  void WriteUIPackage(const std::string& name, const std::string& description,
                      const std::map<std::string, std::pair<int, int>>& images = {},
                      const std::map<std::string, std::string>& sounds = {}) {
    const auto folder = root / "ui_source" / name;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / uipack::UIPacker::kDescriptionFile) << description;
    for (const auto& [file, size] : images) {
      const auto bytes =
          engine.CreateObject<engine::Texture2D>("png", size.first, size.second)->EncodeToPNG();
      std::ofstream(folder / file, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    for (const auto& [file, text] : sounds) std::ofstream(folder / file) << text;
    const uipack::UIPacker::Result packed = uipack::UIPacker::Pack(folder, root / "source");
    ASSERT_TRUE(packed.ok()) << packed.error;
  }

  // The resource loader a package added here uses: atlas pages and sounds through the asset
  // facade, delivered to the item while the item lives.
  static UIPackage::LoadResource FacadeLoader(std::vector<std::string>* asked = nullptr) {
    return [asked](const std::string& name, const std::string& extension, std::type_index type,
                   PackageItem* item) {
      const std::string key =
          (type == typeid(engine::Texture2D) ? "LOOM/" + item->owner->name() + "/"
                                             : std::string()) +
          name + extension;
      if (asked) asked->push_back(key);
      std::weak_ptr<PackageItem> weak = item->weak_from_this();
      if (type == typeid(engine::Texture2D)) {
        Mox::Dravel::AssetManager::Instance().LoadAssetAsync<engine::Texture2D>(
            key, std::function<void(engine::Texture2D*)>([weak](engine::Texture2D* texture) {
              if (auto alive = weak.lock()) alive->OnAtlasLoaded(texture);
            }));
      } else {
        Mox::Dravel::AssetManager::Instance().LoadAssetAsync<engine::AudioClip>(
            key, std::function<void(engine::AudioClip*)>([weak](engine::AudioClip* clip) {
              if (auto alive = weak.lock()) alive->OnSoundLoaded(clip);
            }));
      }
    };
  }

  // The description text asset of a packed package, through the facade.
  std::vector<std::uint8_t> DescriptionBytes(const std::string& name) {
    const std::string key = "LOOM/" + name + "/" + name + "_lmk.bytes";
    auto* asset = Mox::Dravel::AssetManager::Instance().LoadAssetSync<engine::TextAsset>(key);
    if (asset == nullptr) return {};
    return {asset->bytes().begin(), asset->bytes().end()};
  }

  UIPackage* AddPackage(const std::string& name, std::vector<std::string>* asked = nullptr) {
    return UIPackage::AddPackage(DescriptionBytes(name), name, FacadeLoader(asked));
  }

  template <class T = GComponent>
  std::shared_ptr<T> Create(const std::string& package, const std::string& item) {
    return std::dynamic_pointer_cast<T>(UIPackage::CreateObject(package, item));
  }

  // The names of an engine object's children, in order.
  static std::vector<std::string> ChildNames(const engine::GameObject* object) {
    std::vector<std::string> names;
    for (const engine::Transform* child : object->transform()->children()) {
      names.push_back(child->gameObject()->name());
    }
    return names;
  }
};

}  // namespace Loomkit::testing
