#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/java/java_class.h"

namespace java {

// The app's native platform layer, stood in: a Java class whose static methods take (module,
// function, arguments) texts and answer from a table, record every call, and send messages back
// to the engine object and method named by setHostObject; "init" takes the activity. Messages arrive on the next frame
// through the engine's message send, as the native layer's do. Main thread only.
class FakePlatformLayer : public JavaClassBehaviour {
 public:
  // A message to the host object: the JSON {"ModuleName", "FuncName", "Result"}.
  struct Message {
    std::string ModuleName;
    std::string FuncName;
    std::string Result;
  };
  using Pair = std::pair<std::string, std::string>;

  // The table the layer answers from.
  struct Answers {
    // What callInt, callFloat, callBool and callString answer for a (module, function): a JSON
    // number, boolean or text. A missing pair answers the kind's empty value.
    std::map<Pair, nlohmann::json> returns;
    // The result text sent back as a message of the same pair after each `call` of it.
    std::map<Pair, std::string> replies;
    // Sent, in order, once setHostObject named the receiver.
    std::vector<Message> onSetHostObject;

    // Version code 1, a successful platform SDK initialisation, empty answers otherwise.
    static Answers Defaults();
  };

  struct Loaded {
    std::optional<Answers> answers;
    std::string error;  // set when answers is empty
  };
  // The answers file: {"returns": {module: {function: value}}, "replies": {module: {function:
  // text}}, "onSetHostObject": [{"ModuleName", "FuncName", "Result"}]}, every member optional.
  static Loaded ParseAnswers(const std::string& jsonText);
  static Loaded LoadAnswers(const std::filesystem::path& file);

  struct Call {
    std::string method;
    std::vector<JavaValue> args;
  };

  explicit FakePlatformLayer(Answers answers = Answers::Defaults());

  JavaValue CallStatic(std::string_view method, JavaType returns,
                       std::span<const JavaValue> args) override;

  // Sends a message to the host object on the next frame; nothing when no receiver was named.
  void Send(const Message& message) const;
  // Sends any text, well-formed or not.
  void SendText(std::string text) const;

  const std::vector<Call>& calls() const { return calls_; }
  // The calls of one static method, in order.
  std::vector<Call> CallsOf(std::string_view method) const;
  const std::optional<Pair>& hostObject() const { return hostObject_; }

  static std::string ToJson(const Message& message);

 private:
  JavaValue Answer(const Pair& pair, JavaType returns) const;

  Answers answers_;
  std::vector<Call> calls_;
  std::optional<Pair> hostObject_;
};

}  // namespace java
