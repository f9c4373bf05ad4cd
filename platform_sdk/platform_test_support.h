/*
 * Gives tests a platform handler that can be reached by class name through reflection. Its methods
 * turn each call into one line of text, using Record where nothing is returned and Answer where a
 * value is. Record stores the line and then runs the action the test has set for it.
 * RegisterPlatformTestTypes adds the handler and a call-counting class to the SDK's own types. The
 * handler is one shared instance, so a test has to Clear it to start without another test's calls,
 * answers and actions.
 */
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/reflect/class_builder.h"
#include "platform_sdk/sdk_types.h"
#include "platform_sdk/text_form.h"

namespace CorvelFramework {

// The app's platform handler, as tests need one: records every call with its arguments, answers
// from `answers`, and runs the test's action for a call (to report through the reporters or to
// request through the platform requests; an action may raise).
class TestPlatformHandler {
 public:
  static TestPlatformHandler& instance() {
    static TestPlatformHandler handler;
    return handler;
  }
  // Leaves CVPlatformHandlerTavSDK::calls alone; PlatformTest sets that counter to zero itself.
  void Clear() {
    calls.clear();
    answers.clear();
    actions.clear();
  }

  void init(const reflect::Map& param) { Record("init " + TextForm(reflect::Value(param))); }
  // A missing name is recorded as the word null, so the line always has a second part.
  void setGameObjectName(const std::optional<std::string>& name) {
    Record("setGameObjectName " + name.value_or("null"));
  }
  // An empty text still leaves the space, giving "login ", which differs from the "login" of
  // loginNone. Both run the action stored under "login".
  void login(const std::string& param) { Record("login " + param); }
  void loginNone() { Record("login"); }
  void enterGame(const reflect::Map& dict) { Record("enterGame " + Text(dict)); }
  void pay(const reflect::Map& dict) { Record("pay " + Text(dict)); }
  reflect::Value getChannel() { return Answer("getChannel"); }
  reflect::Value hasLogout() { return Answer("hasLogout"); }
  reflect::Value hasCustomerService() { return Answer("hasCustomerService"); }
  reflect::Value hasUserCenter() { return Answer("hasUserCenter"); }
  void logout() { Record("logout"); }
  void openCustomerService() { Record("openCustomerService"); }
  void openUserCenter() { Record("openUserCenter"); }
  void exit() { Record("exit"); }
  void requestStats() { Record("requestStats"); }
  void getProductsInfoNone() { Record("getProductsInfo"); }
  void getProductsInfo(const reflect::Map& dict) { Record("getProductsInfo " + Text(dict)); }
  void setAchievement(const std::string& text) { Record("setAchievement " + text); }
  void clearAchievement(const std::string& text) { Record("clearAchievement " + text); }
  void otherFunction(const std::string& name, const std::string& params) {
    Record("otherFunction " + name + " " + params);
  }
  // The record holds the arguments but the answer is stored under the bare method name, so the
  // name is passed separately.
  reflect::Value syncOtherFunction(const std::string& name, const std::string& params) {
    return Answer("syncOtherFunction " + name + " " + params, "syncOtherFunction");
  }

  // One line for each call, in call order: the method's registered name, then its arguments
  // separated by spaces.
  std::vector<std::string> calls;
  // Answers by method name; nil for none.
  std::map<std::string, reflect::Value> answers;
  // Run after the call is recorded, by the first word of the record.
  std::map<std::string, std::function<void()>> actions;

 private:
  static std::string Text(const reflect::Map& dict) { return TextForm(reflect::Value(dict)); }
  // The line is stored before the action runs, so a call whose action raises still shows up in
  // `calls`.
  void Record(const std::string& call) {
    calls.push_back(call);
    // "pay {}" gives the key "pay"; for "logout" find returns npos and substr takes the whole
    // line.
    const auto action = actions.find(call.substr(0, call.find(' ')));
    if (action != actions.end()) action->second();
  }
  // Without a name the record itself is the key, as for "hasLogout". The lookup follows Record, so
  // an action can still set the answer to the very call that triggered it.
  reflect::Value Answer(const std::string& call, const std::string& name = {}) {
    Record(call);
    const auto answer = answers.find(name.empty() ? call : name);
    return answer != answers.end() ? answer->second : reflect::Value();
  }
};

// The handler class the facade's SetPrefabFunc names.
class CVPlatformHandlerTavSDK {
 public:
  void SetPrefabFunc() { ++calls; }
  // Static, so tests can read and reset the count without holding the object that was called.
  static inline int calls = 0;
};

inline void RegisterPlatformTestTypes() {
  // The static local runs the registration once per process, however many fixtures ask for it.
  static const bool registered = [] {
    RegisterSdkTypes();
    using H = TestPlatformHandler;
    // loginNone and getProductsInfoNone are registered under the names of their one-argument
    // partners, forming overload pairs. The different C++ names keep expressions such as &H::login
    // unambiguous.
    reflect::Class<H>("CorvelFramework.TestPlatformHandler")
        .StaticMethod("instance", []() -> H& { return H::instance(); })
        .Method("init", &H::init)
        .Method("setGameObjectName", &H::setGameObjectName)
        .Method("login", &H::login)
        .Method("login", &H::loginNone)
        .Method("enterGame", &H::enterGame)
        .Method("pay", &H::pay)
        .Method("getChannel", &H::getChannel)
        .Method("hasLogout", &H::hasLogout)
        .Method("hasCustomerService", &H::hasCustomerService)
        .Method("hasUserCenter", &H::hasUserCenter)
        .Method("logout", &H::logout)
        .Method("openCustomerService", &H::openCustomerService)
        .Method("openUserCenter", &H::openUserCenter)
        .Method("exit", &H::exit)
        .Method("requestStats", &H::requestStats)
        .Method("getProductsInfo", &H::getProductsInfoNone)
        .Method("getProductsInfo", &H::getProductsInfo)
        .Method("setAchievement", &H::setAchievement)
        .Method("clearAchievement", &H::clearAchievement)
        .Method("otherFunction", &H::otherFunction)
        .Method("syncOtherFunction", &H::syncOtherFunction);
    reflect::Class<CVPlatformHandlerTavSDK>("CorvelFramework.CVPlatformHandlerTavSDK")
        .Constructor<>()
        .Method("SetPrefabFunc", &CVPlatformHandlerTavSDK::SetPrefabFunc);
    return true;
  }();
  (void)registered;
}

}  // namespace CorvelFramework
