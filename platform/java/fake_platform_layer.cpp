/*
 * Answers static platform calls without a Java runtime, from a table that is parsed from JSON or
 * built by Defaults. CallStatic records the call, checks its arguments and return kind, and throws
 * JavaException where they do not fit. Calls that return a value are answered directly, while void
 * calls can trigger a message that is posted to the engine's main thread and delivered to a
 * GameObject found by name. Messages are dropped until setHostObject has named that object and its
 * method, so that call has to come first.
 */
#include "platform/java/fake_platform_layer.h"

#include <fstream>
#include <sstream>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"

namespace java {
namespace {

using Pair = FakePlatformLayer::Pair;

// The static methods taking (module, function, arguments), by the kind each answers.
const std::map<std::string_view, JavaType>& PairMethods() {
  static const std::map<std::string_view, JavaType> methods{
      {"call", JavaType::Void},         {"callInt", JavaType::Int},
      {"callFloat", JavaType::Float},   {"callBool", JavaType::Bool},
      {"callString", JavaType::String},
  };
  return methods;
}

void Require(bool condition, std::string_view method, const char* what) {
  if (!condition) {
    throw JavaException("java.lang.IllegalArgumentException: " + std::string(method) + " takes " +
                        what);
  }
}

// The count must match exactly. CallStatic relies on this check before it takes the arguments out
// with std::get<std::string>.
bool AllTexts(std::span<const JavaValue> args, std::size_t count) {
  if (args.size() != count) return false;
  for (const JavaValue& arg : args) {
    if (!std::holds_alternative<std::string>(arg)) return false;
  }
  return true;
}

// Gives the answer for a pair the table does not mention: 0, false or an empty text, by the kind
// asked for.
JavaValue Empty(JavaType type) {
  switch (type) {
    case JavaType::Void:
      return {};
    case JavaType::Int:
      return 0;
    case JavaType::Float:
      return 0.0f;
    case JavaType::Bool:
      return false;
    case JavaType::String:
      return std::string();
    case JavaType::Object:
      break;
  }
  return {};
}

// Reads {module: {function: value}}; each value passes `accepts`.
template <class Accepts>
std::string ReadPairTable(const nlohmann::json& table, const char* name, Accepts accepts,
                          std::map<Pair, nlohmann::json>& into) {
  // An empty return means success. After an error the entries read so far stay in the map, and
  // ParseAnswers discards them.
  if (!table.is_object()) return std::string(name) + ": expected an object of modules";
  for (const auto& [module, functions] : table.items()) {
    if (!functions.is_object()) return std::string(name) + "." + module + ": expected an object";
    for (const auto& [function, value] : functions.items()) {
      if (!accepts(value)) {
        return std::string(name) + "." + module + "." + function + ": unsupported value " +
               value.dump();
      }
      // The two levels become one key: {"tool_sdk": {"getVersionCode": 1}} is stored as 1 under
      // the pair tool_sdk, getVersionCode.
      into[{module, function}] = value;
    }
  }
  return {};
}

std::string ReadMessages(const nlohmann::json& list,
                         std::vector<FakePlatformLayer::Message>& into) {
  if (!list.is_array()) return "onSetHostObject: expected a list of messages";
  for (const nlohmann::json& item : list) {
    const auto text = [&item](const char* key) -> const std::string* {
      const auto found = item.find(key);
      return found != item.end() && found->is_string() ? found->get_ptr<const std::string*>()
                                                       : nullptr;
    };
    // One message with a missing or non-text member fails the whole list; further members are
    // ignored.
    if (!item.is_object() || !text("ModuleName") || !text("FuncName") || !text("Result")) {
      return "onSetHostObject: each message has the texts ModuleName, FuncName and Result";
    }
    into.push_back({*text("ModuleName"), *text("FuncName"), *text("Result")});
  }
  return {};
}

}  // namespace

FakePlatformLayer::Answers FakePlatformLayer::Answers::Defaults() {
  Answers answers;
  answers.returns[{"tool_sdk", "getVersionCode"}] = 1;
  // Result is a text that itself contains JSON, so it is escaped inside the sent message and the
  // receiver has to parse it separately.
  answers.onSetHostObject.push_back({"platform_sdk", "init", R"({"code":200,"msg":"init"})"});
  return answers;
}

// Either answers or error is filled in, never both; the first error found is the one reported.
FakePlatformLayer::Loaded FakePlatformLayer::ParseAnswers(const std::string& jsonText) {
  // With exceptions turned off, malformed text gives a discarded value, which the next line turns
  // into an error.
  const nlohmann::json root = nlohmann::json::parse(jsonText, nullptr, false);
  if (root.is_discarded() || !root.is_object()) return {std::nullopt, "not a JSON object"};
  for (const auto& [key, value] : root.items()) {
    // Unknown members are refused so that a misspelt one is reported and not silently ignored.
    if (key != "returns" && key != "replies" && key != "onSetHostObject") {
      return {std::nullopt, "unknown member " + key};
    }
  }
  Answers answers;
  std::string error;
  if (const auto found = root.find("returns"); found != root.end()) {
    error = ReadPairTable(
        *found, "returns",
        [](const nlohmann::json& value) {
          // Null, lists and objects are refused because Answer could not turn them into any of the
          // return kinds.
          return value.is_number() || value.is_boolean() || value.is_string();
        },
        answers.returns);
  }
  if (const auto found = root.find("replies"); error.empty() && found != root.end()) {
    std::map<Pair, nlohmann::json> replies;
    error = ReadPairTable(
        *found, "replies", [](const nlohmann::json& value) { return value.is_string(); }, replies);
    for (const auto& [pair, text] : replies) answers.replies[pair] = text.get<std::string>();
  }
  if (const auto found = root.find("onSetHostObject"); error.empty() && found != root.end()) {
    error = ReadMessages(*found, answers.onSetHostObject);
  }
  if (!error.empty()) return {std::nullopt, error};
  return {std::move(answers), {}};
}

FakePlatformLayer::Loaded FakePlatformLayer::LoadAnswers(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {std::nullopt, "cannot read " + file.string()};
  std::ostringstream text;
  text << in.rdbuf();
  Loaded loaded = ParseAnswers(text.str());
  // The file name is put in front, since ParseAnswers sees only the text.
  if (!loaded.answers) loaded.error = file.string() + ": " + loaded.error;
  return loaded;
}

FakePlatformLayer::FakePlatformLayer(Answers answers) : answers_(std::move(answers)) {}

JavaValue FakePlatformLayer::CallStatic(std::string_view method, JavaType returns,
                                        std::span<const JavaValue> args) {
  // Recording comes before the checks, so calls that end in an exception also show up in CallsOf.
  calls_.push_back({std::string(method), {args.begin(), args.end()}});
  if (method == "setHostObject") {
    Require(AllTexts(args, 2) && returns == JavaType::Void, method, "two texts, returning void");
    hostObject_ = Pair{std::get<std::string>(args[0]), std::get<std::string>(args[1])};
    // The host object has to be stored first, or SendText would drop these messages. Each further
    // setHostObject call sends them again.
    for (const Message& message : answers_.onSetHostObject) Send(message);
    return {};
  }
  if (method == "init") {
    Require(args.size() == 1 && std::holds_alternative<JavaObject>(args[0]) &&
                returns == JavaType::Void,
            method, "one object, returning void");
    return {};
  }
  if (method == "openLog") {
    Require(args.size() == 1 && std::holds_alternative<bool>(args[0]) && returns == JavaType::Void,
            method, "one boolean, returning void");
    return {};
  }
  const auto kind = PairMethods().find(method);
  if (kind == PairMethods().end()) {
    throw JavaException("java.lang.NoSuchMethodError: " + std::string(method));
  }
  // The third text, the arguments, is required and recorded but plays no part in choosing the
  // answer.
  Require(AllTexts(args, 3) && returns == kind->second, method,
          "module, function and arguments texts");
  const Pair pair{std::get<std::string>(args[0]), std::get<std::string>(args[1])};
  // Calls that return a value never send a reply; a void call sends one only if its pair is listed
  // in replies.
  if (returns != JavaType::Void) return Answer(pair, returns);
  if (const auto reply = answers_.replies.find(pair); reply != answers_.replies.end()) {
    Send({pair.first, pair.second, reply->second});
  }
  return {};
}

JavaValue FakePlatformLayer::Answer(const Pair& pair, JavaType returns) const {
  const auto found = answers_.returns.find(pair);
  if (found == answers_.returns.end()) return Empty(returns);
  const nlohmann::json& value = found->second;
  // Kinds must fit without conversion: 1.5 asked for as an Int throws below, while a whole 1 is
  // accepted as a Float.
  if (returns == JavaType::Int && value.is_number_integer()) return value.get<int>();
  if (returns == JavaType::Float && value.is_number()) return value.get<float>();
  if (returns == JavaType::Bool && value.is_boolean()) return value.get<bool>();
  if (returns == JavaType::String && value.is_string()) return value.get<std::string>();
  throw JavaException("java.lang.ClassCastException: " + pair.first + "/" + pair.second +
                      " answers " + value.dump() + ", not " + JavaTypeName(returns));
}

void FakePlatformLayer::Send(const Message& message) const {
  SendText(ToJson(message));
}

void FakePlatformLayer::SendText(std::string text) const {
  if (!hostObject_) return;
  // The target and text are held by value, so the task does not depend on this object, and a later
  // setHostObject does not redirect it.
  engine::Engine::Current().PostToMainThread([target = *hostObject_, text = std::move(text)] {
    // The object is looked up when the task runs; if none has that name then, the message is
    // dropped.
    if (engine::GameObject* receiver = engine::GameObject::Find(target.first)) {
      receiver->SendMessage(target.second, text);
    }
  });
}

std::vector<FakePlatformLayer::Call> FakePlatformLayer::CallsOf(std::string_view method) const {
  std::vector<Call> found;
  for (const Call& call : calls_) {
    if (call.method == method) found.push_back(call);
  }
  return found;
}

std::string FakePlatformLayer::ToJson(const Message& message) {
  // ordered_json keeps the members in the order written here, where plain json would sort FuncName
  // to the front.
  nlohmann::ordered_json json;
  json["ModuleName"] = message.ModuleName;
  json["FuncName"] = message.FuncName;
  json["Result"] = message.Result;
  return json.dump();
}

}  // namespace java
