/*
 * Fills a type registry with the UI classes, enum values and methods that Lua scripts reach by
 * string name. The entry point at the bottom checks whether the registry was already filled, then
 * runs one registration function per group of types. Script callbacks arrive as typed Lua
 * delegates, and small adapters turn them into the listener types that the native classes accept.
 * The native classes therefore deal with one listener type whether a callback is being added or
 * removed.
 */
#include "ui/ui_script_types.h"

#include "platform/engine/engine_types.h"
#include "platform/lua/lua_delegate.h"
#include "platform/reflect/class_builder.h"
#include "ui/animator_event_listener.h"
#include "ui/input_brain.h"
#include "ui/parallax_layer.h"
#include "ui/quality_manager.h"
#include "ui/sprite_sheets.h"

namespace Mox::Dravel {
namespace {

using ScriptPointer = lua::Delegate<void(engine::Vector3, bool)>;
using ScriptMove = lua::Delegate<void(engine::Vector3, bool, int)>;

// The overload is chosen by the delegate's signature: a (Vector3, bool) callback becomes a
// PointerListener, which serves click, down and up alike.
InputBrain::PointerListener Held(const ScriptPointer& f) {
  return InputBrain::PointerListener::FromScript(f);
}
// The extra int in the signature selects this overload, so a move callback cannot be passed where
// a pointer listener is expected.
InputBrain::MoveListener Held(const ScriptMove& f) {
  return InputBrain::MoveListener::FromScript(f);
}

void RegisterInputBrain(reflect::Registry& registry) {
  // The singleton base gets its own entry because the static "instance" property lives on it;
  // InputBrain then names it as its base. No constructor is registered for either, so scripts
  // obtain the object through "instance".
  reflect::Class<MonoSingleton<InputBrain>>("Mox.Dravel.MonoSingleton<InputBrain>", registry)
      .Base<engine::Behaviour>()
      .StaticProperty("instance", [] { return InputBrain::instance(); });
  // Listener methods go through lambdas because scripts supply a delegate while the native methods
  // take a listener. Each removal wraps the delegate afresh, so it must be matched by what
  // FromScript carries over, not by the identity of the wrapper that was added.
  reflect::Class<InputBrain>("Mox.Dravel.InputBrain", registry)
      .Base<MonoSingleton<InputBrain>>()
      .Method("AddClickListener",
              [](InputBrain& b, ScriptPointer f) { b.AddClickListener(Held(f)); })
      .Method("RemoveClickListener",
              [](InputBrain& b, ScriptPointer f) { b.RemoveClickListener(Held(f)); })
      .Method("AddDownListener", [](InputBrain& b, ScriptPointer f) { b.AddDownListener(Held(f)); })
      .Method("RemoveDownListener",
              [](InputBrain& b, ScriptPointer f) { b.RemoveDownListener(Held(f)); })
      .Method("AddUpListener", [](InputBrain& b, ScriptPointer f) { b.AddUpListener(Held(f)); })
      .Method("RemoveUpListener",
              [](InputBrain& b, ScriptPointer f) { b.RemoveUpListener(Held(f)); })
      .Method("AddMoveListener", [](InputBrain& b, ScriptMove f) { b.AddMoveListener(Held(f)); })
      .Method("RemoveMoveListener",
              [](InputBrain& b, ScriptMove f) { b.RemoveMoveListener(Held(f)); })
      .Method("Lock", &InputBrain::Lock)
      .Method("Unlock", &InputBrain::Unlock)
      .Method("Clear", &InputBrain::Clear);
}

using ScriptComplete = lua::Delegate<void(std::string)>;
using ScriptEvent = lua::Delegate<void(std::string, std::string)>;

void RegisterSpriteSheets(reflect::Registry& registry) {
  using S = SpriteSheets;
  // The adapters are locals, so the bindings below capture them by value; a reference would dangle
  // once this function returns and a script calls the method.
  const auto complete = [](const ScriptComplete& f) {
    return S::SpriteSheetDelegate::FromScript(f);
  };
  const auto event = [](const ScriptEvent& f) {
    return S::SpriteSheetEventDelegate::FromScript(f);
  };
  // Registered without the "Mox.Dravel." prefix the other types here carry, so scripts must look
  // it up by the bare name. Callbacks have two routes in: AddComplete and AddEvents call the
  // class's own methods, while the add_ and remove_ pairs act directly on the Complete and Events
  // members. Removal is bound only in the remove_ form.
  reflect::Class<S>("SpriteSheets", registry)
      .Base<engine::Behaviour>()
      .Constructor<>()
      .Field("dataAsset", &S::dataAsset)
      .Field("anchor", &S::anchor)
      .Field("action", &S::action)
      .Field("timeScale", &S::timeScale)
      .Field("isPlaying", &S::isPlaying)
      .Field("isLoop", &S::isLoop)
      .Field("isDebug", &S::isDebug)
      .Field("frameTime", &S::frameTime)
      .Method("Init", &S::Init)
      .Method("UpdateFrame", &S::UpdateFrame)
      .Method("Play", &S::Play)
      .Method("Pause", &S::Pause)
      .Method("SetAnimation", &S::SetAnimation)
      .Method("SetNextLoopAnimation", &S::SetNextLoopAnimation)
      .Method("GetCurrentAction", [](const S& s) { return s.GetCurrentAction(); })
      .Method("AddComplete", [complete](S& s, ScriptComplete f) { s.AddComplete(complete(f)); })
      .Method("AddEvents", [event](S& s, ScriptEvent f) { s.AddEvents(event(f)); })
      .Method("add_Complete", [complete](S& s, ScriptComplete f) { s.Complete.Add(complete(f)); })
      .Method("remove_Complete",
              [complete](S& s, ScriptComplete f) { s.Complete.Remove(complete(f)); })
      .Method("add_Events", [event](S& s, ScriptEvent f) { s.Events.Add(event(f)); })
      .Method("remove_Events", [event](S& s, ScriptEvent f) { s.Events.Remove(event(f)); })
      .Method("GetTimeScale", &S::GetTimeScale)
      .Method("SetTimeScale", &S::SetTimeScale)
      .Method("IsValidAnimation", &S::IsValidAnimation)
      .StaticMethod("IsEditing", &S::IsEditing)
      .StaticMethod("GetFrameKey", &S::GetFrameKey)
      .Method("OnComplete", &S::OnComplete)
      .Method("TriggerAnimationEnd", &S::TriggerAnimationEnd)
      .Method("OnEvent", &S::OnEvent);
}

using ScriptAnimationEvent = lua::Delegate<void(std::string)>;

void RegisterAnimatorEventListener(reflect::Registry& registry) {
  using L = AnimatorEventListener;
  using E = L::AnimatorEvent;
  const auto held = [](const ScriptAnimationEvent& f) {
    return L::AnimationEventCallback::FromScript(f);
  };
  // The animator property unwraps the stored handle with get(), so scripts see a plain Animator
  // pointer. The static functions take the animator as an argument, whereas addEvent and
  // removeEvent work on a listener the script already holds. Removal takes the same callback, name
  // and time as adding.
  reflect::Class<L>("Mox.Dravel.AnimatorEventListener", registry)
      .Base<engine::Behaviour>()
      .Constructor<>()
      .Property(
          "animator", [](const L& l) { return l.animator.get(); },
          [](L& l, engine::Animator* a) { l.animator = a; })
      .StaticMethod("addEventListener",
                    [held](engine::Animator* a, ScriptAnimationEvent f, std::string name,
                           float time) { L::addEventListener(a, held(f), name, time); })
      .StaticMethod("removeEventListener",
                    [held](engine::Animator* a, ScriptAnimationEvent f, std::string name,
                           float time) { L::removeEventListener(a, held(f), name, time); })
      .StaticMethod("removeAllListeners", &L::removeAllListeners)
      .Method("addEvent", [held](L& l, ScriptAnimationEvent f, std::string name,
                                 float time) { l.addEvent(held(f), name, time); })
      .Method("removeEvent", [held](L& l, ScriptAnimationEvent f, std::string name,
                                    float time) { l.removeEvent(held(f), name, time); })
      .Method("removeAllEventListeners", &L::removeAllEventListeners)
      .Method("onAnimatorEvent", &L::onAnimatorEvent);
  // The nested type is tied to its owner through DeclaredIn and carries the owner's name in its
  // own. Its listeners are added and removed by callback alone, with no event name or time.
  reflect::Class<E>("Mox.Dravel.AnimatorEventListener.AnimatorEvent", registry)
      .DeclaredIn<L>()
      .Constructor<>()
      .Method("addListener", [held](E& e, ScriptAnimationEvent f) { e.addListener(held(f)); })
      .Method("removeListener", [held](E& e, ScriptAnimationEvent f) { e.removeListener(held(f)); })
      .Method("removeAllListeners", &E::removeAllListeners)
      .Method("invoke", &E::invoke);
}

void RegisterSceneComponents(reflect::Registry& registry) {
  reflect::Class<ParallaxLayer>("Mox.Dravel.ParallaxLayer", registry)
      .Base<engine::Behaviour>()
      .Constructor<>()
      .Field("multiplier", &ParallaxLayer::multiplier)
      .Method("Init", &ParallaxLayer::Init)
      .Method("RefreshStartPos", &ParallaxLayer::RefreshStartPos)
      .Method("RefreshStartRotation", &ParallaxLayer::RefreshStartRotation);
  // Scripts use the level names, and each is bound to the native enumerator, so renumbering the
  // enum needs no change here, but a new level needs its own line.
  reflect::Enum<DevicePerformanceLevel>("Mox.Dravel.DevicePerformanceLevel", registry)
      .Value("Low", DevicePerformanceLevel::Low)
      .Value("Mid", DevicePerformanceLevel::Mid)
      .Value("High", DevicePerformanceLevel::High);
  // Instance() yields a reference, so its address is taken to hand scripts a pointer. The property
  // is spelled "Instance" here but "instance" on InputBrain.
  reflect::Class<Singleton<QualityManager>>("Mox.Dravel.Singleton<QualityManager>", registry)
      .StaticProperty("Instance", [] { return &QualityManager::Instance(); });
  reflect::Class<QualityManager>("Mox.Dravel.QualityManager", registry)
      .Base<Singleton<QualityManager>>()
      .Method("GetQualityLevel", &QualityManager::GetQualityLevel)
      .Method("GetLevel", &QualityManager::GetLevel)
      .Method("UpdateDevicePerformanceLevel", &QualityManager::UpdateDevicePerformanceLevel);
}

}  // namespace

void RegisterUiScriptTypes(reflect::Registry& registry) {
  // InputBrain stands for the whole set: once it is found, a repeated call on the same registry
  // does nothing. Registering it by another path first would make this call skip every group
  // below, and dropping it from the set would disable the check.
  if (registry.Find<InputBrain>() != nullptr) return;
  RegisterSceneComponents(registry);
  RegisterAnimatorEventListener(registry);
  RegisterInputBrain(registry);
  RegisterSpriteSheets(registry);
  // These two functions have public declarations, but the check above covers them only when they
  // are reached through this call.
  RegisterUiHelperTypes(registry);
  RegisterUiRootTypes(registry);
}

}  // namespace Mox::Dravel
