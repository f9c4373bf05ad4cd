#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/lua/lua_env.h"
#include "platform/reflect/registry.h"

namespace Mox::Dravel {

// The script interface of the whole system: which host types scripts use and, per type, which of
// its members (an empty list shows every member, a list starting with "@" hides the others it
// names, any other list shows only its names), and the delegate types scripts implement. Read
// when a Lua state is built. Main thread only.
class ScriptBindingConfig {
 public:
  static constexpr std::string_view kTypeName = "Mox.Dravel.ScriptBindingConfig";

  enum class Availability {
    // Implemented here or by the engine stand-in; visible once its type is registered.
    Provided,
    // Listed, but its subsystem is still to come or its platform package is not on this machine.
    NotProvided,
    // Listed, yet this build hides it from scripts.
    NotVisible,
  };

  // One addition to the list. `fullName` is the registered name scripts reach; empty for a type
  // that is not provided and has no name in this system. `what` says what the row stands for.
  struct Entry {
    std::string_view what;
    std::string_view fullName;
    std::vector<std::string> members;
    Availability availability = Availability::Provided;
    // Platform packages absent here are counted as one row: how many types the row stands for.
    int typeCount = 1;
  };

  // Every addition, in order; a type added twice keeps its last list.
  static const std::vector<Entry>& LuaCallHostDict();
  // The distinct listed types that have a name here, in order of first addition.
  static std::vector<std::string> LuaCallHost();
  // The framework's delegate types that script functions may implement.
  static const std::vector<std::string>& HostCallLua();
  // Visible although the list does not name them.
  static const std::vector<std::string>& VisibleUnlisted();
  // [type, member] for hidden fields and properties, [type, method, parameter types...] per
  // hidden overload, worked out from the lists over the members each type declares.
  static std::vector<std::vector<std::string>> BlackListGen(
      const reflect::Registry& registry = reflect::Registry::Global());
  // The fixed hidden members of engine and class-library types.
  static const std::vector<std::vector<std::string>>& BlackList();

  // The member policies of every listed type, on one state.
  static void Apply(lua::LuaEnv& env);
  // Registers the host types scripts reach with `registry` (once per registry).
  static void RegisterScriptTypes(reflect::Registry& registry);
};

}  // namespace Mox::Dravel
