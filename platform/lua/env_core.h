#pragma once

#include <lua.hpp>

#include <atomic>
#include <memory>
#include <string>

#include "platform/lua/lua_error.h"
#include "platform/lua/reference_queue.h"

namespace lua::detail {

// What outlives a LuaEnv for the handles host code keeps into it: the liveness flag (cleared at
// Dispose, so a late call never touches the closed state), the release queue, and the count of
// script functions host code still holds. Handles keep it through shared_ptr.
struct EnvCore {
  // Main thread only; null once the state is closed.
  lua_State* state = nullptr;
  std::atomic<bool> open{true};
  std::atomic<int> liveFunctions{0};
  ReferenceQueue releases;
  ErrorHook errorHook;

  // Hands an error to the hook, when one is installed. Main thread.
  void Report(const std::string& message, const std::string& traceback) const {
    if (errorHook) errorHook(message, traceback);
  }
};

// One registry reference held by host code: released through the queue from whichever thread
// drops the last handle.
class Reference {
 public:
  Reference(std::shared_ptr<EnvCore> core, int reference, const void* identity, bool isFunction);
  ~Reference();
  Reference(const Reference&) = delete;
  Reference& operator=(const Reference&) = delete;

  bool IsOpen() const { return core_->open.load(); }
  // Pushes the value on the state's stack; false (nothing pushed) once the state is closed.
  bool Push(lua_State* L) const;
  const std::shared_ptr<EnvCore>& core() const { return core_; }
  // The Lua value's address, stable while this reference keeps it alive.
  const void* identity() const { return identity_; }
  // True the first time only: a call after the state closed is logged once.
  bool FirstLateCall() const { return !warned_.exchange(true); }

 private:
  std::shared_ptr<EnvCore> core_;
  int reference_;
  const void* identity_;
  bool isFunction_;
  mutable std::atomic<bool> warned_{false};
};

// A reference to the value at `index` of the main thread's stack.
std::shared_ptr<Reference> ReferenceTo(lua_State* L, int index, bool isFunction);

}  // namespace lua::detail
