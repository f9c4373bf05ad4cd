/*
 * Publishes the UI helper classes to scripts by registering their static functions under
 * Mox.Dravel names. RegisterUiHelperTypes is the entry point and runs one registering function per
 * class. Functions whose C++ signature suits a script are bound directly. The rest go through
 * small lambdas that unwrap shared pointers, adapt delegates, convert results or choose between
 * overloads, and leave the work to the helper class.
 */
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/camera.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/lua/lua_delegate.h"
#include "platform/reflect/class_builder.h"
#include "ui/camera_util.h"
#include "ui/common.h"
#include "ui/common_util.h"
#include "ui/go_util.h"
#include "ui/loom_asset_util.h"
#include "ui/toolkit/g_component.h"
#include "ui/ui_script_types.h"

namespace Mox::Dravel {
namespace {

using engine::GameObject;
using engine::Transform;
using engine::Vector3;

void RegisterCommon(reflect::Registry& registry) {
  reflect::Class<Common>("Mox.Dravel.Common", registry)
      .StaticMethod("StringValue", &Common::StringValue)
      .StaticMethod("Include", &Common::Include)
      .StaticMethod("IntValue", &Common::IntValue)
      .StaticMethod("BoolValue", &Common::BoolValue)
      .StaticMethod("GetShortName", &Common::GetShortName)
      .StaticMethod(
          "BindChildren",
          [](std::shared_ptr<Loomkit::GComponent> comp,
             lua::Delegate<void(std::shared_ptr<Loomkit::GComponent>)> callback) {
            // The delegate is captured by value, so the inner lambda holds its own copy however
            // long BindChildren keeps it.
            Common::BindChildren(comp.get(), [callback](Loomkit::GComponent* child) {
              // The child arrives as a raw pointer. shared_from_this joins its existing ownership,
              // whereas a new shared_ptr made from the raw pointer would be a second owner and
              // delete the child twice. The cast is needed because the shared pointer comes back
              // as a base type.
              callback(std::static_pointer_cast<Loomkit::GComponent>(child->shared_from_this()));
            });
          })
      .StaticMethod("GetSystemLanguage", &Common::GetSystemLanguage)
      .StaticMethod("SetPerspective", [](std::shared_ptr<Loomkit::GObject> obj, bool persective) {
        // The helper takes a raw pointer; the shared_ptr parameter keeps the object alive for the
        // length of the call.
        Common::SetPerspective(obj.get(), persective);
      });
}

void RegisterCameraUtil(reflect::Registry& registry) {
  reflect::Class<CameraUtil>("Mox.Dravel.CameraUtil", registry)
      .StaticMethod("CalcCullingMask", &CameraUtil::CalcCullingMask)
      .StaticMethod("SetPosition", &CameraUtil::SetPosition)
      .StaticMethod("SetRotation", &CameraUtil::SetRotation)
      .StaticMethod("SetScale", &CameraUtil::SetScale)
      .StaticMethod("getCameraFovPositionByDistance",
                    [](engine::Camera* cam, float distance) {
                      // The corners are copied into a vector, which scripts see as a list: Lua's
                      // corners[1] is the first element here.
                      const auto corners =
                          CameraUtil::getCameraFovPositionByDistance(cam, distance);
                      return std::vector<Vector3>(corners.begin(), corners.end());
                    })
      .StaticMethod("GetCameraComponent",
                    [](engine::Camera* main, reflect::Value) {
                      // The second argument is accepted as any value and not used, so what a
                      // script passes there has no effect on the lookup.
                      return CameraUtil::GetCameraComponent(main, "");
                    })
      .StaticMethod("addStackCamera", &CameraUtil::addStackCamera);
}

// These functions are bound directly, so scripts see the C++ argument order. For HmacSHA256 that
// is the message first and the key second, with the digest returned as base64 text, while SHA256
// returns hexadecimal text.
void RegisterCommonUtil(reflect::Registry& registry) {
  reflect::Class<CommonUtil>("Mox.Dravel.CommonUtil", registry)
      .StaticMethod("SHA256", &CommonUtil::SHA256)
      .StaticMethod("HmacSHA256", &CommonUtil::HmacSHA256)
      .StaticMethod("Is64Bit", &CommonUtil::Is64Bit);
}

// Registers several overloads under one name, told apart by their arguments: the target may be a
// Transform or a GameObject, and a vector may be given whole or as three floats. SetPosition has a
// fifth form for toolkit objects, which takes no world flag. SetParent takes its child as a
// GameObject, but its parent as either type. A new overload must differ from the others in its
// argument types.
void RegisterGoUtil(reflect::Registry& registry) {
  using G = GoUtil;
  // Reduces a GameObject to its Transform, so both kinds of target share one implementation. The
  // lambdas below capture it by value because they are stored in the registry and outlive this
  // function, where a reference would dangle.
  const auto of = [](GameObject* go) { return G::TransformOf(go); };
  reflect::Class<GoUtil>("Mox.Dravel.GoUtil", registry)
      .StaticMethod("SetPosition",
                    [](Transform* t, float x, float y, float z, bool world) {
                      G::SetPosition(t, {x, y, z}, world);
                    })
      .StaticMethod("SetPosition",
                    [of](GameObject* go, float x, float y, float z, bool world) {
                      // A script's SetPosition(go, 1, 2, 3, true) lands here and becomes a call on
                      // the object's transform with the vector {1, 2, 3}.
                      G::SetPosition(of(go), {x, y, z}, world);
                    })
      .StaticMethod("SetPosition",
                    [](Transform* t, Vector3 v, bool world) { G::SetPosition(t, v, world); })
      .StaticMethod("SetPosition", [of](GameObject* go, Vector3 v,
                                        bool world) { G::SetPosition(of(go), v, world); })
      .StaticMethod("SetPosition", [](std::shared_ptr<Loomkit::GObject> go, float x, float y,
                                      float z) { G::SetPosition(go.get(), x, y, z); })
      .StaticMethod("SetX", [](Transform* t, float v, bool world) { G::SetX(t, v, world); })
      .StaticMethod("SetX",
                    [of](GameObject* go, float v, bool world) { G::SetX(of(go), v, world); })
      .StaticMethod("SetY", [](Transform* t, float v, bool world) { G::SetY(t, v, world); })
      .StaticMethod("SetY",
                    [of](GameObject* go, float v, bool world) { G::SetY(of(go), v, world); })
      .StaticMethod("SetZ", [](Transform* t, float v, bool world) { G::SetZ(t, v, world); })
      .StaticMethod("SetZ",
                    [of](GameObject* go, float v, bool world) { G::SetZ(of(go), v, world); })
      .StaticMethod("ResetPosition", [](Transform* t, bool world) { G::ResetPosition(t, world); })
      .StaticMethod("ResetPosition",
                    [of](GameObject* go, bool world) { G::ResetPosition(of(go), world); })
      .StaticMethod("SetEulerAngles",
                    [](Transform* t, float x, float y, float z, bool world) {
                      G::SetEulerAngles(t, {x, y, z}, world);
                    })
      .StaticMethod("SetEulerAngles",
                    [of](GameObject* go, float x, float y, float z, bool world) {
                      G::SetEulerAngles(of(go), {x, y, z}, world);
                    })
      .StaticMethod("SetEulerAngles",
                    [](Transform* t, Vector3 v, bool world) { G::SetEulerAngles(t, v, world); })
      .StaticMethod("SetEulerAngles", [of](GameObject* go, Vector3 v,
                                           bool world) { G::SetEulerAngles(of(go), v, world); })
      .StaticMethod("ResetEulerAngles",
                    [](Transform* t, bool world) { G::ResetEulerAngles(t, world); })
      .StaticMethod("ResetEulerAngles",
                    [of](GameObject* go, bool world) { G::ResetEulerAngles(of(go), world); })
      .StaticMethod("SetScale",
                    [](Transform* t, float x, float y, float z) {
                      // Unlike position and rotation, scale has no world flag, so the float form
                      // takes four arguments instead of five.
                      G::SetScale(t, {x, y, z});
                    })
      .StaticMethod("SetScale",
                    [of](GameObject* go, float x, float y, float z) {
                      G::SetScale(of(go), {x, y, z});
                    })
      .StaticMethod("SetScale", [](Transform* t, Vector3 v) { G::SetScale(t, v); })
      .StaticMethod("SetScale", [of](GameObject* go, Vector3 v) { G::SetScale(of(go), v); })
      .StaticMethod("ResetScale", [](Transform* t) { G::ResetScale(t); })
      .StaticMethod("ResetScale", [of](GameObject* go) { G::ResetScale(of(go)); })
      .StaticMethod("SetParent", [of](GameObject* go, Transform* parent,
                                      bool stays) { G::SetParent(of(go), parent, stays); })
      .StaticMethod("SetParent", [of](GameObject* go, GameObject* parent,
                                      bool stays) { G::SetParent(of(go), of(parent), stays); })
      .StaticMethod("GetTransform", &G::GetTransform)
      .StaticMethod("initTransform", &G::initTransform)
      .StaticMethod("setActive", &G::setActive);
}

void RegisterLOOMAssetUtil(reflect::Registry& registry) {
  using U = LOOMAssetUtil;
  reflect::Class<LOOMAssetUtil>("Mox.Dravel.LOOMAssetUtil", registry)
      .StaticMethod("SetDefaultFont", &U::SetDefaultFont)
      .StaticMethod("RegisterFont",
                    [](std::string path, lua::Delegate<void(bool)> onComplete) {
                      // An empty delegate is passed on as a null ActionBool, so RegisterFont can
                      // tell by a plain test that nobody is waiting for the result.
                      U::RegisterFont(path, onComplete ? ActionBool(onComplete) : nullptr);
                    })
      .StaticMethod("RegisterFontSync", &U::RegisterFontSync)
      .StaticMethod("SetDefaultAudio", &U::SetDefaultAudio);
}

}  // namespace

// The registering functions above are private to their namespace, so a new helper class needs both
// its own function and a call here before scripts can see it.
void RegisterUiHelperTypes(reflect::Registry& registry) {
  RegisterCommon(registry);
  RegisterCameraUtil(registry);
  RegisterCommonUtil(registry);
  RegisterGoUtil(registry);
  RegisterLOOMAssetUtil(registry);
}

}  // namespace Mox::Dravel
