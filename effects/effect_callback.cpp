/*
 * Contains failures of a script callback: the call runs in a try block, a LuaError is dropped, and
 * another std::exception goes to the Lua exception reporter with a prefix built from `what`.
 */
#include "effects/effect_callback.h"

#include <exception>
#include <string>

#include "launcher/lua_exception.h"
#include "platform/engine/traced_exception.h"
#include "platform/lua/lua_error.h"

namespace Vexel {

void CallEffectCallback(std::string_view what, const std::function<void()>& call) {
  try {
    call();
  } catch (const lua::LuaError&) {
    // The binding layer reported it on the way out.
  } catch (const std::exception& error) {
    // Just a TracedException carries a stack trace; for other exceptions the cast gives null and
    // an empty trace is reported.
    const auto* traced = dynamic_cast<const engine::TracedException*>(&error);
    Mox::Dravel::LuaException::ReportExcetionHost(error.what(),
                                                  "Vexel: " + std::string(what) + " error > ",
                                                  traced ? traced->stackTrace() : std::string());
  }
}

}  // namespace Vexel
