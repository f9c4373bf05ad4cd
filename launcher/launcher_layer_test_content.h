#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "launcher/global_lua_env.h"
#include "launcher/launcher_layer.h"
#include "launcher/lua_exception.h"
#include "launcher/script_binding_config.h"
#include "native_bridge/zenk.h"
#include "platform/engine/application.h"
#include "platform/java/fake_platform_layer.h"
#include "ui/toolkit/ui_test_content.h"
#include "ui/ui_root.h"

namespace Mox::Dravel {

// Packed UI packages and assets on the real catalogue, the built-in templates of the tests' app
// package (testdata/resources) when asked for, "UGUI" with the UI root, and the native layer
// stood in on Android so that the launch statistics reach its call log.
class LauncherLayerTest : public Loomkit::testing::UIContentTest {
 protected:
  // One launch statistics event: its code and parameters, "time" left out.
  struct Event {
    int code;
    nlohmann::json extra;
    bool immediate;
  };

  LauncherLayerTest() {
    ScriptBindingConfig::RegisterScriptTypes(reflect::Registry::Global());
    LuaException::ResetLuaEnv();
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    javaSide = std::make_shared<java::FakePlatformLayer>(java::FakePlatformLayer::Answers{});
    java::JavaRegistry::Install(Zenk::ANDROID_CLASS, javaSide);
    Zenk::ResetInstance();
    ui = engine::GameObject::Create("UGUI")->AddComponent<UIRoot>();
  }
  ~LauncherLayerTest() override {
    GlobalLuaEnv::Instance().Destroy();
    LuaException::ResetLuaEnv();
    LauncherLayer::ResetLuaEnv();
    Zenk::ResetInstance();
    java::JavaRegistry::Reset();
  }

  // Packs what was written, with one script at least (the packer wants a file), and starts the
  // catalogue on it.
  void StartContent() {
    Write("boot.lua", "return true");
    PackAndStart();
  }

  // The loading screen's two built-in templates, as the app package ships them.
  void WriteTemplates() {
    const std::filesystem::path resources = std::filesystem::path(DRAVEL_TESTDATA) / "resources";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(resources)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      Write("package/resources/" + std::filesystem::relative(entry.path(), resources).string(),
            text);
    }
  }

  std::vector<Event> Events() const {
    std::vector<Event> events;
    for (const auto& call : javaSide->CallsOf("call")) {
      if (std::get<std::string>(call.args[0]) != Zenk::kStatModule) continue;
      const auto event = nlohmann::json::parse(std::get<std::string>(call.args[2]));
      auto extra = nlohmann::json::parse(event["extra"].get<std::string>());
      extra.erase(Zenk::kTimeKey);
      events.push_back({event["sub_type"].get<int>(), std::move(extra),
                        std::get<std::string>(call.args[1]) == Zenk::kReportOnce});
    }
    return events;
  }

  static LauncherLayer* Layer() {
    engine::GameObject* object = engine::GameObject::Find(LauncherLayer::kLayerName);
    return object != nullptr ? object->GetComponent<LauncherLayer>() : nullptr;
  }

  // The log lines that start with one of the prefixes, in order.
  std::vector<std::string> Lines(const std::vector<std::string>& prefixes) const {
    std::vector<std::string> lines;
    for (const auto& entry : log.entries()) {
      for (const std::string& prefix : prefixes) {
        if (entry.text.starts_with(prefix)) {
          lines.push_back(entry.text);
          break;
        }
      }
    }
    return lines;
  }

  std::shared_ptr<java::FakePlatformLayer> javaSide;
  UIRoot* ui = nullptr;
};

}  // namespace Mox::Dravel
