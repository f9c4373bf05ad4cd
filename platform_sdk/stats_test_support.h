/*
 * Records the calls a statistics handler receives and keeps events in a JSON file, so tests can
 * check both ends of the pipeline. TestStatsHandler::report builds an event and passes it to
 * LogPersistenceController, and CVStatsFileManager offers loading and saving under its registered
 * name. RegisterStatsTestTypes has to run before anything looks up either class by name.
 */
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/reflect/class_builder.h"
#include "platform_sdk/base_log_event.h"
#include "platform_sdk/log_persistence_controller.h"
#include "platform_sdk/sdk_types.h"
#include "platform_sdk/text_form.h"

namespace CorvelFramework {

// The app's statistics handler, as tests need one: events from the base data, kept by the
// pipeline.
class TestStatsHandler {
 public:
  static TestStatsHandler& instance() {
    static TestStatsHandler handler;
    return handler;
  }
  void init(const reflect::Map& param) {
    calls.push_back("init " + TextForm(reflect::Value(param)));
  }
  void updateBaseServer(const std::string& json) { calls.push_back("updateBaseServer " + json); }
  void report(std::int32_t log_type, const std::string& type_name, std::int32_t sub_type,
              const std::string& extra) {
    calls.push_back("report " + std::to_string(log_type) + " " + type_name + " " +
                    std::to_string(sub_type) + " " + extra);
    reflect::Map fields;
    fields.Set("log_type", log_type);
    fields.Set("type_name", type_name);
    fields.Set("sub_type", sub_type);
    fields.Set("extra", extra);
    // GetLogInfoObject supplies an event with the base data, and SetInfoObject then lays this
    // call's four fields over it.
    LogPersistenceController::Instance().BackupToLocal(
        BaseLogEvent::GetLogInfoObject().SetInfoObject(fields));
  }

  std::vector<std::string> calls;
};

// The app's event storage, as tests need one: a JSON file in the test's folder; saves can be
// made to fail.
class CVStatsFileManager {
 public:
  static inline std::filesystem::path file;
  static inline bool failSaves = false;

  static reflect::List LoadData(const std::string& defaultValue) {
    std::ifstream in(file);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A missing or empty file yields empty text, so defaultValue is parsed instead; "[]" then
    // gives an empty list.
    return FromJson(nlohmann::ordered_json::parse(text.empty() ? defaultValue : text)).AsList();
  }
  static void SaveData(const reflect::List& events) {
    // Thrown before the file is opened, because opening it would truncate it: events saved earlier
    // survive a failed save.
    if (failSaves) throw std::runtime_error("disk full");
    std::ofstream(file) << ToJson(reflect::Value(events)).dump();
  }
  static std::size_t Count() { return LoadData("[]").size(); }
};

inline void RegisterStatsTestTypes() {
  // The static initializer runs once per process, however many fixtures call this function.
  static const bool registered = [] {
    RegisterSdkTypes();
    // reportOnce is bound to report, so both names add the same "report ..." entry to calls.
    reflect::Class<TestStatsHandler>("CorvelFramework.TestStatsHandler")
        .StaticMethod("instance",
                      []() -> TestStatsHandler& { return TestStatsHandler::instance(); })
        .Method("init", &TestStatsHandler::init)
        .Method("updateBaseServer", &TestStatsHandler::updateBaseServer)
        .Method("report", &TestStatsHandler::report)
        .Method("reportOnce", &TestStatsHandler::report);
    reflect::Class<CVStatsFileManager>("CorvelFramework.CVStatsFileManager")
        .StaticMethod("LoadData", &CVStatsFileManager::LoadData)
        .StaticMethod("SaveData", &CVStatsFileManager::SaveData);
    return true;
  }();
  (void)registered;
}

}  // namespace CorvelFramework
