#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "native_bridge/zenk.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/java/fake_platform_layer.h"

// A fresh bridge on a device of the given platform, with the native layer stood in by a table.
class ZenkTest : public ::testing::Test {
 protected:
  using Message = Zenk::ZenkNativeCbMsg;

  ~ZenkTest() override {
    Zenk::ResetInstance();
    java::JavaRegistry::Reset();
    engine::Application::Reset();
  }

  Zenk& Bridge(engine::RuntimePlatform platform = engine::RuntimePlatform::Android,
               java::FakePlatformLayer::Answers answers = {}) {
    engine::Application::SetPlatform(platform);
    layer = std::make_shared<java::FakePlatformLayer>(std::move(answers));
    java::JavaRegistry::Install(Zenk::ANDROID_CLASS, layer);
    Zenk::ResetInstance();
    return Zenk::GetInstance();
  }

  // A callback that notes what it gets under a name.
  Zenk::NativeCallback Recorder(const std::string& name) {
    return [this, name](const std::string& module, const std::string& func,
                        const std::string& result) {
      delivered.push_back(name + ":" + module + "/" + func + "/" + result);
    };
  }

  engine::LogCapture log;
  engine::Engine engine;
  std::shared_ptr<java::FakePlatformLayer> layer;
  std::vector<std::string> delivered;
};
