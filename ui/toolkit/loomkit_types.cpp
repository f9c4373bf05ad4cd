/*
 * Publishes the toolkit's classes, enums and static services to the reflection registry under
 * Loomkit names, which is how scripts reach them. RegisterLoomkitTypes runs the six groups, from
 * events and display objects up to packages, timers and hit tests. Much of the work is adapting
 * C++ signatures: lambdas pick overloads or fill in arguments, raw pointers become shared ones so
 * a script can keep what it gets, script delegates are wrapped as C++ callbacks, and some enums
 * cross as plain integers.
 */
#include "ui/toolkit/loomkit_types.h"

#include <memory>
#include <optional>
#include <string>

#include "effects/vexel_unit.h"
#include "platform/engine/component.h"
#include "platform/engine/text_asset.h"
#include "platform/lua/lua_delegate.h"
#include "platform/lua/lua_table.h"
#include "platform/reflect/class_builder.h"
#include "platform/sequencer/sequence_asset.h"
#include "ui/toolkit/display_object.h"
#include "ui/toolkit/event_dispatcher.h"
#include "ui/toolkit/g_button.h"
#include "ui/toolkit/g_component.h"
#include "ui/toolkit/g_graph.h"
#include "ui/toolkit/g_group.h"
#include "ui/toolkit/g_image.h"
#include "ui/toolkit/g_list.h"
#include "ui/toolkit/g_loader.h"
#include "ui/toolkit/g_root.h"
#include "ui/toolkit/g_text_field.h"
#include "ui/toolkit/go_wrapper.h"
#include "ui/toolkit/n_texture.h"
#include "ui/toolkit/pixel_hit_test_mgr.h"
#include "ui/toolkit/relations.h"
#include "ui/toolkit/scroll_pane.h"
#include "ui/toolkit/stage.h"
#include "ui/toolkit/timers.h"
#include "ui/toolkit/typing_effect.h"
#include "ui/toolkit/ui_config.h"
#include "ui/toolkit/ui_package.h"
#include "ui/toolkit/ui_panel.h"
#include "ui/toolkit/window.h"

namespace Loomkit {
namespace {

using ScriptHandler = lua::Delegate<void(EventContext*)>;

// Scripts hold UI objects by shared ownership, so one they keep outlives its parent's hold.
template <class T>
std::shared_ptr<T> Shared(T* object) {
  // Null is passed on before shared_from_this could be called through it. That call needs an
  // object already owned by a shared_ptr and hands back the pointer type of the base that declares
  // it, so the static cast restores T, which the argument's own type vouches for.
  if (object == nullptr) return nullptr;
  return std::static_pointer_cast<T>(object->shared_from_this());
}

std::shared_ptr<GObject> SharedObject(GObject* object) {
  return object ? object->shared_from_this() : nullptr;
}

// A listener shares its object's ownership: a script holding it keeps the object.
template <class T>
auto Listener(EventListener T::*member) {
  // Uses the aliasing constructor of shared_ptr: the pointer aims at the listener member, the
  // count is the owner's. The listener is part of the object and is not deleted by itself, so a
  // script that holds obj.onClick keeps obj alive.
  return [member](T& owner) {
    return std::shared_ptr<EventListener>(owner.shared_from_this(), &(owner.*member));
  };
}

// EventDispatcher is registered with no members of its own; it is there as the base that GObject,
// ScrollPane and Stage name.
void RegisterEvents(reflect::Registry& registry) {
  reflect::Class<EventDispatcher>("Loomkit.EventDispatcher", registry);
  reflect::Class<EventContext>("Loomkit.EventContext", registry)
      .Constructor<>()
      .Field("type", &EventContext::type)
      .Field("data", &EventContext::data)
      .Property("sender", [](const EventContext& c) { return c.sender; })
      .Method("PreventDefault", &EventContext::PreventDefault)
      .Property("isDefaultPrevented", &EventContext::isDefaultPrevented);
  // Add and Remove each wrap the handler in a new EventCallback1, so removal has to match on the
  // wrapped script function and not on the wrapper. Call comes in two forms, told apart by the
  // number of arguments: without data, and with a value that is passed on as the data.
  reflect::Class<EventListener>("Loomkit.EventListener", registry)
      .Property("type", &EventListener::type)
      .Property("isEmpty", &EventListener::isEmpty)
      .Method("Add",
              [](EventListener& l, ScriptHandler handler) { l.Add(EventCallback1(handler)); })
      .Method("Remove",
              [](EventListener& l, ScriptHandler handler) { l.Remove(EventCallback1(handler)); })
      .Method("Clear", &EventListener::Clear)
      .Method("Call", [](EventListener& l) { return l.Call(); })
      .Method("Call", [](EventListener& l, reflect::Value data) { return l.Call(data); });
}

void RegisterDisplayObjects(reflect::Registry& registry) {
  // Has no constructor here, so scripts create one of the classes derived from it. Dispose is
  // virtual and bound through the base, so calling it on a GoWrapper runs GoWrapper's own version,
  // which frees the wrapped object first. touchable and alpha are bound as plain fields, with no
  // setter running on a write.
  reflect::Class<DisplayObject>("Loomkit.DisplayObject", registry)
      .Property("gameObject", &DisplayObject::gameObject)
      .Property("name", &DisplayObject::name, &DisplayObject::SetName)
      .Property("x", &DisplayObject::x)
      .Property("y", &DisplayObject::y)
      .Method("SetPosition", &DisplayObject::SetPosition)
      .Property("width", &DisplayObject::width)
      .Property("height", &DisplayObject::height)
      .Method("SetSize", &DisplayObject::SetSize)
      .Property("visible", &DisplayObject::visible, &DisplayObject::SetVisible)
      .Field("touchable", &DisplayObject::touchable)
      .Field("alpha", &DisplayObject::alpha)
      .Property("isDisposed", &DisplayObject::isDisposed)
      .Method("Dispose", &DisplayObject::Dispose);
  // AddChild takes a shared pointer from the script, while RemoveChild needs just the address of
  // the child. Both lambdas return nothing, unlike GComponent's AddChild below, which gives the
  // child back.
  reflect::Class<Container>("Loomkit.Container", registry)
      .Base<DisplayObject>()
      .Constructor<>()
      .Property("numChildren", &Container::numChildren)
      .Method("GetChildAt",
              [](const Container& c, int index) { return Shared(c.GetChildAt(index)); })
      .Method("AddChild",
              [](Container& c, std::shared_ptr<DisplayObject> child) { c.AddChild(child); })
      .Method("RemoveChild", [](Container& c, DisplayObject* child) { c.RemoveChild(child); })
      .Field("opaque", &Container::opaque)
      .Field("sortingOrder", &Container::sortingOrder);
  reflect::Class<Image>("Loomkit.Image", registry)
      .Base<DisplayObject>()
      .Constructor<>()
      .Field("texture", &Image::texture)
      .Field("color", &Image::color);
  reflect::Class<TextField>("Loomkit.TextField", registry)
      .Base<DisplayObject>()
      .Constructor<>()
      .Property("text", &TextField::text, &TextField::SetText)
      .Property("lines", &TextField::lines)
      .Field("color", &TextField::color);
  reflect::Class<Shape>("Loomkit.Shape", registry)
      .Base<DisplayObject>()
      .Constructor<>()
      .Method("DrawRect", &Shape::DrawRect)
      .Method("Clear", &Shape::Clear)
      .Field("isEmpty", &Shape::isEmpty);
  // Scripts start with an empty wrapper and pass both arguments to SetWrapTarget; the second,
  // cloneMaterial, is accepted but has no effect in the wrapper's code.
  reflect::Class<GoWrapper>("Loomkit.GoWrapper", registry)
      .Base<DisplayObject>()
      .Constructor<>()
      .Method("SetWrapTarget", &GoWrapper::SetWrapTarget)
      .Property("wrapTarget", &GoWrapper::wrapTarget);
  // A script can build one from an engine texture alone or with a Rect. Empty goes through
  // functions rather than a field, so both reading and replacing it run NTexture's own code.
  reflect::Class<NTexture>("Loomkit.NTexture", registry)
      .Constructor<engine::Texture2D*>()
      .Constructor<engine::Texture2D*, engine::Rect>()
      .StaticProperty(
          "Empty", [] { return NTexture::Empty(); },
          [](std::shared_ptr<NTexture> texture) { NTexture::SetEmpty(std::move(texture)); })
      .Property("nativeTexture", &NTexture::nativeTexture)
      .Property("width", &NTexture::width)
      .Property("height", &NTexture::height)
      .Field("texPath", &NTexture::texPath)
      .Method("Dispose", &NTexture::Dispose);
}

void RegisterObjects(reflect::Registry& registry) {
  reflect::Enum<RelationType>("Loomkit.RelationType", registry)
      .Value("Left", RelationType::Left)
      .Value("Center", RelationType::Center)
      .Value("Right", RelationType::Right)
      .Value("Top", RelationType::Top)
      .Value("Middle", RelationType::Middle)
      .Value("Bottom", RelationType::Bottom)
      .Value("Width", RelationType::Width)
      .Value("Height", RelationType::Height)
      .Value("Size", RelationType::Size);
  reflect::Enum<AnimOrientation>("Loomkit.AnimOrientation", registry)
      .Value("Horizontal", AnimOrientation::Horizontal)
      .Value("Vertical", AnimOrientation::Vertical)
      .Value("HorizontalBackOut", AnimOrientation::HorizontalBackOut)
      .Value("VerticalBackOut", AnimOrientation::VerticalBackOut)
      .Value("Alpha", AnimOrientation::Alpha)
      .Value("FreeTrans", AnimOrientation::FreeTrans);
  reflect::Enum<AnimUnitType>("Loomkit.AnimUnitType", registry)
      .Value("None", AnimUnitType::None)
      .Value("Row", AnimUnitType::Row)
      .Value("Column", AnimUnitType::Column)
      .Value("Cell", AnimUnitType::Cell);
  // SetScale, SetSkew and the rotation methods accept a fromGroup flag, while the matching
  // properties leave it out. That matters because a plain setter takes the object out of group
  // mode and back to its own pivot: obj.rotation = 60 ends group mode, while SetRotationZ(45,
  // true) enters it. The vector properties unpack into the separate arguments of the C++ setters,
  // for example position into x, y and z.
  reflect::Class<GObject>("Loomkit.GObject", registry)
      .Base<EventDispatcher>()
      .Constructor<>()
      .Field("id", &GObject::id)
      .Field("data", &GObject::data)
      .Property("name", &GObject::name, &GObject::SetName)
      .Property("x", &GObject::x, &GObject::SetX)
      .Property("y", &GObject::y, &GObject::SetY)
      .Method("SetXY", &GObject::SetXY)
      .Method("SetPosition", &GObject::SetPosition)
      .Property("position", &GObject::position,
                [](GObject& o, engine::Vector3 at) { o.SetPosition(at.x, at.y, at.z); })
      .Property("size", &GObject::size,
                [](GObject& o, engine::Vector2 size) { o.SetSize(size.x, size.y); })
      .Property("scale", &GObject::scale,
                [](GObject& o, engine::Vector2 scale) { o.SetScale(scale.x, scale.y); })
      .Property("skew", &GObject::skew, [](GObject& o, engine::Vector2 skew) { o.SetSkew(skew); })
      .Property("perspective", &GObject::perspective, &GObject::SetPerspective)
      .Property("width", &GObject::width, &GObject::SetWidth)
      .Property("height", &GObject::height, &GObject::SetHeight)
      .Method("SetSize", &GObject::SetSize)
      .Method("SetPivot", &GObject::SetPivot)
      .Method("SetScale", [](GObject& o, float x, float y) { o.SetScale(x, y); })
      .Method("SetScale",
              [](GObject& o, float x, float y, bool fromGroup) { o.SetScale(x, y, fromGroup); })
      .Method("SetSkew", [](GObject& o, engine::Vector2 value,
                            bool fromGroup) { o.SetSkew(value, fromGroup); })
      .Method("SetRotationX",
              [](GObject& o, float value, bool fromGroup) { o.SetRotationX(value, fromGroup); })
      .Method("SetRotationY",
              [](GObject& o, float value, bool fromGroup) { o.SetRotationY(value, fromGroup); })
      .Method("SetRotationZ", &GObject::SetRotationZ)
      .Method("ChangeProperty", &GObject::ChangeProperty)
      .Property("scaleX", &GObject::scaleX, &GObject::SetScaleX)
      .Property("scaleY", &GObject::scaleY, &GObject::SetScaleY)
      .Property("rotation", &GObject::rotation, &GObject::SetRotation)
      .Property("rotationX", &GObject::rotationX,
                [](GObject& o, float degrees) { o.SetRotationX(degrees); })
      .Property("rotationY", &GObject::rotationY,
                [](GObject& o, float degrees) { o.SetRotationY(degrees); })
      .Field("originAlpha", &GObject::originAlpha)
      .Field("groupPosition", &GObject::groupPosition)
      .Field("groupPivot", &GObject::groupPivot)
      .Field("normalPosition", &GObject::normalPosition)
      .Field("normalPivot", &GObject::normalPivot)
      .Field("isFromGroup", &GObject::isFromGroup)
      .Field("relationOffset", &GObject::relationOffset)
      .Method("PlayUIAnimation",
              [](GObject& o, std::vector<std::shared_ptr<GObject>> compList, AnimOrientation orien,
                 bool isFlip, float moveDistance, float delay, float ratio, float overshot,
                 AnimUnitType unitType) {
                // The object this is called on drives the animation, and the listed ones are
                // moved. The delay is a stagger here: 1 means 0.03 s between neighbours. A null
                // entry in the list raises invalid_argument before anything changes.
                o.PlayUIAnimation(compList, orien, isFlip, moveDistance, delay, ratio, overshot,
                                  unitType);
              })
      .Method("PlayUIAnimation",
              [](GObject& o, AnimOrientation orien, bool isFlip, float moveDistance, float delay,
                 float ratio, float overshot, AnimUnitType unitType) {
                // The form without a list animates the object itself, with the delay in seconds; a
                // virtual list staggers its items instead.
                o.PlayUIAnimation(orien, isFlip, moveDistance, delay, ratio, overshot, unitType);
              })
      .Method("PlayTween",
              [](GObject& o, std::vector<std::shared_ptr<GObject>> compList,
                 std::vector<engine::Vector3> targetPosList, float duration, float delay,
                 lua::Delegate<void()> callback) {
                // An empty delegate becomes a null callback, since wrapping it would give a
                // callback that looks set but has no function behind it. A target vector carries
                // x, y and alpha, so {20, 40, 0.2} moves an object to (20, 40) and fades it to
                // 0.2.
                o.PlayTween(compList, targetPosList, duration, delay,
                            callback ? PlayCompleteCallback(callback) : nullptr);
              })
      .Method("StopAllUIAnimation", &GObject::StopAllUIAnimation)
      .Property("alpha", &GObject::alpha, &GObject::SetAlpha)
      .Property("visible", &GObject::visible, &GObject::SetVisible)
      .Property("touchable", &GObject::touchable, &GObject::SetTouchable)
      .Property("text", &GObject::text, &GObject::SetText)
      .Property("icon", &GObject::icon, &GObject::SetIcon)
      .Property("parent", [](const GObject& o) { return Shared(o.parent()); })
      .Property("group", [](const GObject& o) { return Shared(o.group()); })
      .Property("displayObject", [](const GObject& o) { return o.sharedDisplayObject(); })
      .Property("asCom", [](GObject& o) { return Shared(o.asCom()); })
      .Property("relations",
                [](GObject& o) {
                  // Relations belongs to the object, so the pointer shares the object's count, as
                  // Listener does: keeping obj.relations keeps obj.
                  return std::shared_ptr<Relations>(o.shared_from_this(), &o.relations());
                })
      .Method("AddRelation", &GObject::AddRelation)
      .Method("RemoveRelation", &GObject::RemoveRelation)
      .Method("RemoveFromParent", &GObject::RemoveFromParent)
      .Method("Dispose", &GObject::Dispose)
      // The two tables are optional for scripts.
      .Method("addEffect",
              [](GObject& o, const std::string& effectName, const lua::LuaTable* assetManager,
                 const Mox::Dravel::EffectCreateCallback& luaCallBack,
                 const Mox::Dravel::SignalReceiveCallback& signalReceiveCallback,
                 const lua::LuaTable* tb) {
                // A table left out arrives as a null pointer and is replaced by an empty LuaTable,
                // as the C++ method takes references. What is passed on is a temporary that lasts
                // until the call returns, so code behind it cannot keep the reference.
                o.addEffect(effectName, assetManager ? *assetManager : lua::LuaTable(), luaCallBack,
                            signalReceiveCallback, tb ? *tb : lua::LuaTable());
              })
      .Method("addEffect",
              [](GObject& o, engine::TextAsset* textAsset, sequencer::SequenceAsset* playableAsset,
                 const lua::LuaTable* assetManager,
                 const Mox::Dravel::EffectCreateCallback& luaCallBack,
                 const Mox::Dravel::SignalReceiveCallback& signalReceiveCallback,
                 const lua::LuaTable* tb) {
                // Chosen by its extra argument: six after the object, against five for the form
                // with a name. The sequence asset is passed on, but GObject::addEffect does not
                // use it.
                o.addEffect(textAsset, playableAsset,
                            assetManager ? *assetManager : lua::LuaTable(), luaCallBack,
                            signalReceiveCallback, tb ? *tb : lua::LuaTable());
              })
      .Property("isDisposed", &GObject::isDisposed)
      .Property("onClick", Listener(&GObject::onClick))
      .Property("onPositionChanged", Listener(&GObject::onPositionChanged))
      .Property("onSizeChanged", Listener(&GObject::onSizeChanged));
  // Cannot be constructed by scripts; one is reached through an object's relations property.
  reflect::Class<Relations>("Loomkit.Relations", registry)
      .Method("Add", &Relations::Add)
      .Method("Remove", &Relations::Remove)
      .Method("Contains", &Relations::Contains)
      .Method("ClearAll", &Relations::ClearAll)
      .Property("isEmpty", &Relations::isEmpty);
  // Children looked up by index or name leave through SharedObject, so a script may keep one after
  // it was removed. A pointer to member does not carry default arguments, so RemoveChild is bound
  // twice: as a lambda with the child alone, and directly with its full parameter list. compType
  // is given as an int.
  reflect::Class<GComponent>("Loomkit.GComponent", registry)
      .Base<GObject>()
      .Constructor<>()
      .Property("numChildren", &GComponent::numChildren)
      .Method("GetChildAt",
              [](const GComponent& c, int index) { return SharedObject(c.GetChildAt(index)); })
      .Method("GetChild",
              [](const GComponent& c, std::string name) { return SharedObject(c.GetChild(name)); })
      .Method("GetChildIndex", &GComponent::GetChildIndex)
      .Method("GetChildren", &GComponent::GetChildren)
      .Method("AddChild",
              [](GComponent& c, std::shared_ptr<GObject> child) {
                // The raw pointer AddChild returns is turned into a shared one, so the script can
                // go on working with the child it has just added.
                return SharedObject(c.AddChild(child));
              })
      .Method("AddChildAt", [](GComponent& c, std::shared_ptr<GObject> child,
                               int index) { return SharedObject(c.AddChildAt(child, index)); })
      .Method("RemoveChild", [](GComponent& c, GObject* child) { c.RemoveChild(child); })
      .Method("RemoveChild", &GComponent::RemoveChild)
      .Method("RemoveChildAt", [](GComponent& c, int index) { c.RemoveChildAt(index); })
      .Method("RemoveChildren", [](GComponent& c) { c.RemoveChildren(); })
      .Method("SetChildIndex", &GComponent::SetChildIndex)
      .Property("container", [](const GComponent& c) { return Shared(c.container()); })
      .Property("scrollPane",
                [](GComponent& c) -> std::shared_ptr<ScrollPane> {
                  // A component without a scroll pane gives a plain null. Without this test the
                  // aliasing constructor would build a pointer that is null yet still counts as an
                  // owner of the component.
                  if (c.scrollPane() == nullptr) return nullptr;
                  return std::shared_ptr<ScrollPane>(c.shared_from_this(), c.scrollPane());
                })
      .Property("opaque", &GComponent::opaque, &GComponent::SetOpaque)
      .Field("baseUserData", &GComponent::baseUserData)
      .Field("weaveBatching", &GComponent::weaveBatching)
      .Property("compType", [](const GComponent& c) { return static_cast<int>(c.compType); });
  // Has no constructor: a script gets one from a component's scrollPane, which shares the
  // component's ownership. posX and posY are written through setters, while the view and content
  // sizes can just be read.
  reflect::Class<ScrollPane>("Loomkit.ScrollPane", registry)
      .Base<EventDispatcher>()
      .Property("viewWidth", &ScrollPane::viewWidth)
      .Property("viewHeight", &ScrollPane::viewHeight)
      .Property("contentWidth", &ScrollPane::contentWidth)
      .Property("contentHeight", &ScrollPane::contentHeight)
      .Property("posX", &ScrollPane::posX, &ScrollPane::SetPosX)
      .Property("posY", &ScrollPane::posY, &ScrollPane::SetPosY)
      .Method("ScrollTop", &ScrollPane::ScrollTop)
      .Method("ScrollBottom", &ScrollPane::ScrollBottom);
}

void RegisterLeaves(reflect::Registry& registry) {
  reflect::Class<GImage>("Loomkit.GImage", registry)
      .Base<GObject>()
      .Constructor<>()
      .Property("color", &GImage::color, &GImage::SetColor)
      .Property("texture", &GImage::texture, &GImage::SetTexture);
  // text is not listed, since GObject's text property is bound to virtual methods and reaches the
  // overrides in GTextField. The three properties here read and write the TextField behind the
  // object.
  reflect::Class<GTextField>("Loomkit.GTextField", registry)
      .Base<GObject>()
      .Constructor<>()
      .Property("color", &GTextField::color, &GTextField::SetColor)
      .Property("font", &GTextField::font, &GTextField::SetFont)
      .Property("fontSize", &GTextField::fontSize, &GTextField::SetFontSize);
  reflect::Class<GGraph>("Loomkit.GGraph", registry)
      .Base<GObject>()
      .Constructor<>()
      .Method("DrawRect", &GGraph::DrawRect)
      .Method("SetNativeObject", &GGraph::SetNativeObject)
      .Property("color", &GGraph::color);
  // Adds no members: scripts use a group through GObject's properties, and turning it also turns
  // the objects assigned to it.
  reflect::Class<GGroup>("Loomkit.GGroup", registry).Base<GObject>().Constructor<>();
  reflect::Class<GLoader>("Loomkit.GLoader", registry)
      .Base<GObject>()
      .Constructor<>()
      .Property("url", &GLoader::url, &GLoader::SetUrl)
      .Property("texture", &GLoader::texture, &GLoader::SetTexture)
      .Property("component", [](const GLoader& l) { return Shared(l.component()); });
  reflect::Class<GButton>("Loomkit.GButton", registry)
      .Base<GComponent>()
      .Constructor<>()
      .Property("title", &GButton::title, &GButton::SetTitle)
      .Property("selectedTitle", &GButton::selectedTitle, &GButton::SetSelectedTitle)
      .Property("selectedIcon", &GButton::selectedIcon, &GButton::SetSelectedIcon)
      .Property("selected", &GButton::selected, &GButton::SetSelected)
      .Method("UpdateTouchArea", [](GButton& b) { b.UpdateTouchArea(); })
      .Method("UpdateTouchArea", [](GButton& b, std::string name) { b.UpdateTouchArea(name, ""); })
      .Method("UpdateTouchArea",
              [](GButton& b, std::string name, std::optional<std::string> subKey) {
                // The optional accepts a missing subKey, which then makes the same call as the
                // form with a name alone.
                b.UpdateTouchArea(name, subKey.value_or(""));
              });
  // layout crosses as an int and is cast to ListLayoutType on the way in, so scripts need no enum
  // for it. On a virtual list, setting numItems leaves changes pending until the next refresh, and
  // virtualChangesPending tells whether they still are. AddItemFromPool is bound once without a
  // url and once with one.
  reflect::Class<GList>("Loomkit.GList", registry)
      .Base<GComponent>()
      .Constructor<>()
      .Field("defaultItem", &GList::defaultItem)
      .Field("foldInvisibleItems", &GList::foldInvisibleItems)
      .Field("itemRenderer", &GList::itemRenderer)
      .Property("lineGap", &GList::lineGap, &GList::SetLineGap)
      .Property("columnGap", &GList::columnGap, &GList::SetColumnGap)
      .Property("lineCount", &GList::lineCount, &GList::SetLineCount)
      .Property("columnCount", &GList::columnCount, &GList::SetColumnCount)
      .Property(
          "layout", [](const GList& l) { return static_cast<int>(l.layout()); },
          [](GList& l, int layout) { l.SetLayout(static_cast<ListLayoutType>(layout)); })
      .Method("AddItemFromPool", [](GList& l) { return SharedObject(l.AddItemFromPool()); })
      .Method("AddItemFromPool",
              [](GList& l, std::string url) { return SharedObject(l.AddItemFromPool(url)); })
      .Method("RemoveChildrenToPool", &GList::RemoveChildrenToPool)
      .Method("SetVirtual", &GList::SetVirtual)
      .Property("isVirtual", &GList::isVirtual)
      .Property("numItems", &GList::numItems, &GList::SetNumItems)
      .Method("RefreshVirtualList", &GList::RefreshVirtualList)
      .Property("virtualChangesPending", &GList::virtualChangesPending)
      .Property("onVirtualRefreshed", Listener(&GList::onVirtualRefreshed));
  reflect::Class<Window>("Loomkit.Window", registry)
      .Base<GComponent>()
      .Constructor<>()
      .Property(
          "contentPane", [](const Window& w) { return Shared(w.contentPane()); },
          &Window::SetContentPane)
      .Method("Show", &Window::Show)
      .Method("Hide", &Window::Hide)
      .Property("isShowing", &Window::isShowing);
  // No constructor: scripts use the one root the stage holds, taken from sharedInst so that they
  // share its ownership. Writing leftOffset or physicalTopOffset resizes the root at once, and a
  // value equal to the present one does nothing.
  reflect::Class<GRoot>("Loomkit.GRoot", registry)
      .Base<GComponent>()
      .StaticProperty("inst", [] { return GRoot::sharedInst(); })
      .Method("ShowWindow", &GRoot::ShowWindow)
      .Method("HideWindow", &GRoot::HideWindow)
      .Method("ApplyContentScaleFactor", &GRoot::ApplyContentScaleFactor)
      .Property("leftOffset", &GRoot::leftOffset, &GRoot::SetLeftOffset)
      .Property("physicalTopOffset", &GRoot::physicalTopOffset, &GRoot::SetPhysicalTopOffset)
      .Property("topOffset", &GRoot::topOffset);
}

void RegisterServices(reflect::Registry& registry) {
  // inst hands out a bare address, and so do onStageResized and afterUpdate, in contrast to the
  // shared pointers used for UI objects: a script holding one does not keep the stage alive.
  reflect::Class<Stage>("Loomkit.Stage", registry)
      .Base<EventDispatcher>()
      .StaticProperty("inst", [] { return &Stage::inst(); })
      .StaticProperty("isTouchOnUI", &Stage::isTouchOnUI)
      .Property("stageWidth", &Stage::stageWidth)
      .Property("stageHeight", &Stage::stageHeight)
      .Property("onStageResized", [](Stage& s) { return &s.onStageResized; })
      .Property("afterUpdate", [](Stage& s) { return &s.afterUpdate; })
      // Write-only for scripts: reading gives nil.
      .Property(
          "screenSizeChangedCB", [](const Stage&) { return reflect::Value(); },
          [](Stage& s, lua::Delegate<void()> callback) {
            // Assigning an empty delegate clears the hook: it turns into an empty std::function
            // rather than a set one with nothing to call.
            s.screenSizeChangedCB = callback ? std::function<void()>(callback) : nullptr;
          });
  // Not a row of the binding list: scripts reach it through the generic access.
  reflect::Class<TypingEffect>("Loomkit.TypingEffect", registry)
      .Constructor<std::shared_ptr<GTextField>>()
      .Method("Start", [](TypingEffect& effect) { effect.Start(); })
      .Method("Start",
              [](TypingEffect& effect, lua::Delegate<void(bool)> endEvent,
                 lua::Delegate<void(int)> printEvent) {
                // The two callbacks are optional on their own, so a script can pass just one; a
                // missing one becomes null. The form without arguments above leaves both out.
                effect.Start(endEvent ? Mox::Dravel::ActionBool(endEvent) : nullptr,
                             printEvent ? Mox::Dravel::ActionInt(printEvent) : nullptr);
              })
      .Method("Print", &TypingEffect::Print)
      .Method("PrintAll", &TypingEffect::PrintAll)
      .Method("Cancel", &TypingEffect::Cancel)
      .Property("printedText", &TypingEffect::printedText)
      .Property("isPrinting", &TypingEffect::isPrinting);
  // The methods here make a new TimerCallback from the script function on each call. Exists and
  // Remove therefore find an earlier Add just if two callbacks made from one function compare
  // equal; that equality must not come down to the wrapper's address.
  reflect::Class<Timers>("Loomkit.Timers", registry)
      .StaticProperty("inst", [] { return &Timers::inst(); })
      .StaticField("catchCallbackExceptions", &Timers::catchCallbackExceptions)
      .Method("Add",
              [](Timers& t, float interval, int repeat, lua::Delegate<void(reflect::Value)> f) {
                t.Add(interval, repeat, TimerCallback::FromScript(f));
              })
      .Method("Add",
              [](Timers& t, float interval, int repeat, lua::Delegate<void(reflect::Value)> f,
                 reflect::Value param) {
                t.Add(interval, repeat, TimerCallback::FromScript(f), param);
              })
      .Method("CallLater",
              [](Timers& t, lua::Delegate<void(reflect::Value)> f) {
                t.CallLater(TimerCallback::FromScript(f));
              })
      .Method("Exists",
              [](const Timers& t, lua::Delegate<void(reflect::Value)> f) {
                return t.Exists(TimerCallback::FromScript(f));
              })
      .Method("Remove", [](Timers& t, lua::Delegate<void(reflect::Value)> f) {
        t.Remove(TimerCallback::FromScript(f));
      });
  // The static methods find, load and remove packages and create objects from them; the instance
  // members describe one package. Script callbacks are converted to the C++ function types, with
  // null standing for a missing one.
  reflect::Class<UIPackage>("Loomkit.UIPackage", registry)
      .StaticMethod("GetById", &UIPackage::GetById)
      .StaticMethod("GetByName", &UIPackage::GetByName)
      .StaticMethod("CreateObject",
                    [](std::string pkgName, std::string resName) {
                      return UIPackage::CreateObject(pkgName, resName);
                    })
      .StaticMethod("CreateObjectFromURL", &UIPackage::CreateObjectFromURL)
      .StaticMethod("RemovePackage", &UIPackage::RemovePackage)
      .StaticMethod("RemoveAllPackages", &UIPackage::RemoveAllPackages)
      .Property("id", &UIPackage::id)
      .Property("name", &UIPackage::name)
      .Property("assetPath", &UIPackage::assetPath)
      .Method("UnloadAssets", &UIPackage::UnloadAssets)
      .StaticMethod(
          "AddPackageEx",
          [](std::string assetPath, bool async, lua::Delegate<void(std::string, UIPackage*)> dele) {
            // dele is captured by value, because a load may finish after this call has returned
            // and its arguments are gone. The lambda in between turns the C++ callback's const
            // reference into the string argument the delegate declares.
            UIPackage::AddPackageEx(assetPath, async,
                                    dele ? UIPackage::AddressableLoadAsync(
                                               [dele](const std::string& name, UIPackage* package) {
                                                 dele(name, package);
                                               })
                                         : nullptr);
          })
      .StaticMethod("SetStringSource",
                    [](std::string name, bool async, lua::Delegate<void(bool)> action) {
                      UIPackage::SetStringSource(name, async,
                                                 action ? UIPackage::ActionBool(action) : nullptr);
                    })
      .StaticMethod("SwitchLanguage", &UIPackage::SwitchLanguage)
      .StaticMethod("SetDefaultPack", &UIPackage::SetDefaultPack)
      .StaticMethod("ApplyLanguageChange", &UIPackage::ApplyLanguageChange)
      .StaticMethod("GetPackageName",
                    [](std::string url) {
                      // A url without a package name gives nil, not an empty string, so a script
                      // can test the result directly.
                      const std::optional<std::string> name = UIPackage::GetPackageName(url);
                      return name ? reflect::Value(*name) : reflect::Value();
                    })
      .StaticField("unloadBundleByLOOM", &UIPackage::unloadBundleByLOOM)
      .StaticField("autoLoadCommonPackage", &UIPackage::autoLoadCommonPackage)
      .StaticField("s_langPackName", &UIPackage::s_langPackName)
      .StaticField("s_defaultPackName", &UIPackage::s_defaultPackName);
  // fitScreen and the hit test mode cross as ints and are cast to their enums. ui comes from the
  // panel as a shared pointer already, container is made into one by Shared. sortingOrder can be
  // read as a property but is changed through SetSortingOrder, which is bound as a method of its
  // own.
  reflect::Class<UIPanel>("Loomkit.UIPanel", registry)
      .Base<engine::Behaviour>()
      .Field("packageName", &UIPanel::packageName)
      .Field("componentName", &UIPanel::componentName)
      .Property(
          "fitScreen", [](const UIPanel& p) { return static_cast<int>(p.fitScreen); },
          [](UIPanel& p, int fit) { p.fitScreen = static_cast<FitScreen>(fit); })
      .Property("ui", [](const UIPanel& p) { return p.sharedUi(); })
      .Property("container", [](const UIPanel& p) { return Shared(p.container()); })
      .Method("CreateUI", &UIPanel::CreateUI)
      .Property("sortingOrder", &UIPanel::sortingOrder)
      .Method("SetSortingOrder", &UIPanel::SetSortingOrder)
      .Field("offset", &UIPanel::offset)
      .Field("position", &UIPanel::position)
      .Field("scale", &UIPanel::scale)
      .Field("rotation", &UIPanel::rotation)
      .Method("SetHitTestMode",
              [](UIPanel& p, int mode) { p.SetHitTestMode(static_cast<HitTestMode>(mode)); })
      .Method("updateComponent", &UIPanel::updateComponent)
      .Method("addDisplayObj", &UIPanel::addDisplayObj)
      .Method("createComponent", [](UIPanel& p, std::string packName, std::string compName,
                                    lua::Delegate<void(std::shared_ptr<GComponent>)> dele) {
        // The C++ callback gets a raw component pointer; Shared turns it into an owner before the
        // script sees it, so the script can keep the component. A null pointer is passed on as
        // null. dele is copied into the lambda, which may outlive this call.
        return p.createComponent(
            packName, compName,
            dele ? UIPanel::onCreateComponent([dele](GComponent* made) { dele(Shared(made)); })
                 : nullptr);
      });
  reflect::Class<UIConfig>("Loomkit.UIConfig", registry)
      .StaticField("defaultFont", &UIConfig::defaultFont)
      .StaticField("buttonSoundVolumeScale", &UIConfig::buttonSoundVolumeScale);
}

void RegisterPixelHitTests(reflect::Registry& registry) {
  reflect::Class<PixelHitTest>("Loomkit.PixelHitTest", registry)
      .Field("offsetX", &PixelHitTest::offsetX)
      .Field("offsetY", &PixelHitTest::offsetY)
      .Field("sourceWidth", &PixelHitTest::sourceWidth)
      .Field("sourceHeight", &PixelHitTest::sourceHeight)
      .Field("custom", &PixelHitTest::custom)
      .Method("HitTest", &PixelHitTest::HitTest);
  using Done = lua::Delegate<void(bool)>;
  // loadConfig and GetPixelHitTest are each bound twice, because the callback and the subkey are
  // optional. initConfigFromCache has one form, where an empty delegate stands for no callback.
  reflect::Class<PixelHitTestMgr>("Loomkit.PixelHitTestMgr", registry)
      .StaticProperty("inst", [] { return &PixelHitTestMgr::inst(); })
      .Method("loadConfig", [](PixelHitTestMgr& m, std::string url) { m.loadConfig(url, nullptr); })
      .Method("loadConfig",
              [](PixelHitTestMgr& m, std::string url, Done onComplete) {
                m.loadConfig(url, onComplete ? PixelHitTestMgr::ActionBool(onComplete) : nullptr);
              })
      .Method("initConfigFromCache",
              [](PixelHitTestMgr& m, std::string url, Done onComplete) {
                m.initConfigFromCache(
                    url, onComplete ? PixelHitTestMgr::ActionBool(onComplete) : nullptr);
              })
      .Method("GetPixelHitTest",
              [](const PixelHitTestMgr& m, std::string url) { return m.GetPixelHitTest(url); })
      .Method("GetPixelHitTest",
              [](const PixelHitTestMgr& m, std::string url, std::optional<std::string> subkey) {
                // A missing subkey is replaced by the same literal as in GButton's UpdateTouchArea
                // above, so keep the two in step.
                return m.GetPixelHitTest(url, subkey.value_or(""));
              });
}

}  // namespace

// The order puts a toolkit base class ahead of the classes that name it in Base: EventDispatcher
// before GObject, GObject before GComponent, GComponent before GButton, GList and Window. A new
// class belongs after its base, in the group that already holds its kin.
void RegisterLoomkitTypes(reflect::Registry& registry) {
  RegisterEvents(registry);
  RegisterDisplayObjects(registry);
  RegisterObjects(registry);
  RegisterLeaves(registry);
  RegisterServices(registry);
  RegisterPixelHitTests(registry);
}

}  // namespace Loomkit
