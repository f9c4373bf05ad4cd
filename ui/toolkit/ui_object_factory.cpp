// UIPackage's object making: a package item becomes a UI object tree.
#include <map>

#include "platform/engine/log.h"
#include "ui/toolkit/g_button.h"
#include "ui/toolkit/g_component.h"
#include "ui/toolkit/g_graph.h"
#include "ui/toolkit/g_group.h"
#include "ui/toolkit/g_image.h"
#include "ui/toolkit/g_list.h"
#include "ui/toolkit/g_loader.h"
#include "ui/toolkit/g_text_field.h"
#include "ui/toolkit/ui_package.h"

namespace Loomkit {
namespace {

// Reads the bytes from the top down and maps 0 to 255 onto 0 to 1: 0xFF800000 gives 1, 128 / 255,
// 0, 0.
engine::Color ColorOf(std::uint32_t rgba) {
  auto channel = [rgba](int shift) { return static_cast<float>((rgba >> shift) & 0xFF) / 255.0f; };
  return {channel(24), channel(16), channel(8), channel(0)};
}

// Any type value other than Button gives a plain GComponent, so an unfamiliar type still shows its
// children.
std::shared_ptr<GComponent> MakeComponent(std::uint8_t compType) {
  if (compType == static_cast<std::uint8_t>(CompType::Button)) return std::make_shared<GButton>();
  return std::make_shared<GComponent>();
}

// The component item a child's source names: an item of this package by id, or any package's
// by url.
PackageItem* ComponentSource(UIPackage& package, const std::string& source) {
  // An id of this package wins over a url. An item found but of another type gives null, and the
  // caller then leaves the child out.
  PackageItem* item = package.GetItem(source);
  if (item == nullptr) item = UIPackage::GetItemByURL(source);
  return item && item->type == PackageItemType::Component ? item : nullptr;
}

// Values left at their defaults are not set again: each setter places the engine object anew.
void ApplyCommon(GObject& object, const ChildDescription& child) {
  object.SetName(child.name);
  object.SetXY(child.x, child.y);
  object.SetSize(child.width, child.height);
  if (child.pivotX != 0 || child.pivotY != 0) object.SetPivot(child.pivotX, child.pivotY);
  if (child.scaleX != 1 || child.scaleY != 1) object.SetScale(child.scaleX, child.scaleY);
  if (child.rotation != 0) object.SetRotation(child.rotation);
  object.SetAlpha(child.alpha);
  object.SetVisible((child.flags & ChildFlags::Visible) != 0);
  object.SetTouchable((child.flags & ChildFlags::Touchable) != 0);
}

}  // namespace

// Builds the object for an image or component item, calling itself one level deeper for image and
// component children. It returns null for a null item, an atlas, a sound, a component without a
// description or one nested too deep. A child that comes back null is skipped, so the rest of the
// tree is still built.
std::shared_ptr<GObject> UIPackage::CreateObject(PackageItem* item, std::size_t depth) {
  if (item == nullptr) return nullptr;
  if (item->type == PackageItemType::Image) {
    auto image = std::make_shared<GImage>();
    image->SetName(item->name);
    // Held weakly, so an object still on screen does not keep its item alive once the package has
    // dropped it.
    image->packageItem = item->weak_from_this();
    // Comes before SetTexture: it asks for the atlas page and gives the page a placeholder if it
    // has no engine texture yet.
    GetItemAsset(item);
    image->SetTexture(item->texture);
    // The size comes from the description, because the page may still be showing the placeholder.
    image->SetSize(static_cast<float>(item->width), static_cast<float>(item->height));
    image->sourceWidth = static_cast<float>(item->width);
    image->sourceHeight = static_cast<float>(item->height);
    return image;
  }
  if (item->type != PackageItemType::Component || item->description == nullptr) return nullptr;
  // Packages added one by one cannot be checked against each other when read: a component that
  // contains itself across packages stops here.
  if (depth >= PackageDescription::kMaxNesting) {
    // The object asked for has depth 0, so depths 0 to kMaxNesting - 1 are built, and the parent
    // goes on without this child.
    engine::Debug::LogError("UI component " + item->owner->name() + "/" + item->name +
                            " nests too deep; left out");
    return nullptr;
  }
  const ItemDescription& described = *item->description;
  std::shared_ptr<GComponent> component = MakeComponent(described.compType);
  component->SetName(item->name);
  component->packageItem = item->weak_from_this();
  component->baseUserData = described.userData;
  component->SetOpaque((described.flags & ComponentFlags::Opaque) != 0);
  component->SetSize(static_cast<float>(described.width), static_cast<float>(described.height));
  component->sourceWidth = static_cast<float>(described.width);
  component->sourceHeight = static_cast<float>(described.height);
  const Margin margin{
      static_cast<float>(described.marginLeft), static_cast<float>(described.marginTop),
      static_cast<float>(described.marginRight), static_cast<float>(described.marginBottom)};
  const bool clip = (described.flags & ComponentFlags::Clip) != 0;
  const bool scroll = (described.flags & ComponentFlags::Scroll) != 0;
  // A margin alone is enough to need the overflow setup, even with neither clipping nor scrolling.
  if (clip || scroll || !margin.isEmpty()) component->SetupOverflow(clip, scroll, margin);

  // Groups are joined after the loop, because a member may be listed before its group. If two
  // groups share a name, the later one gets the members of both. The pointers in members lead into
  // the description, which does not change here.
  std::map<std::string, std::shared_ptr<GGroup>> groups;
  std::vector<std::pair<std::shared_ptr<GObject>, const ChildDescription*>> members;
  for (const ChildDescription& child : described.children) {
    std::shared_ptr<GObject> made;
    switch (child.kind) {
      case ChildKind::Image: {
        // The source is not checked for its type: a component named here is built too, and only
        // the coloring below is skipped for it.
        PackageItem* source = GetItem(child.source);
        if (source == nullptr) source = GetItemByURL(child.source);
        // The package that owns the source makes it, so that child ids are looked up and pages are
        // loaded in that package and not in this one.
        made = source ? source->owner->CreateObject(source, depth + 1) : nullptr;
        if (auto image = std::dynamic_pointer_cast<GImage>(made)) {
          image->SetColor(ColorOf(child.color));
        }
        break;
      }
      case ChildKind::Text: {
        auto text = std::make_shared<GTextField>();
        text->SetText(child.text);
        text->SetColor(ColorOf(child.color));
        made = text;
        break;
      }
      case ChildKind::Graph: {
        auto graph = std::make_shared<GGraph>();
        graph->DrawRect(child.width, child.height, 0, {}, ColorOf(child.color));
        made = graph;
        break;
      }
      case ChildKind::Group: {
        auto group = std::make_shared<GGroup>();
        groups[child.name] = group;
        made = group;
        break;
      }
      case ChildKind::Component: {
        PackageItem* source = ComponentSource(*this, child.source);
        made = source ? source->owner->CreateObject(source, depth + 1) : nullptr;
        // An empty text leaves the component with whatever text its own description gave it.
        if (made && !child.text.empty()) made->SetText(child.text);
        break;
      }
      case ChildKind::Loader: {
        auto loader = std::make_shared<GLoader>();
        loader->SetUrl(child.source);
        made = loader;
        break;
      }
      case ChildKind::List: {
        auto list = std::make_shared<GList>();
        // Only the item to repeat and the layout are set; no list items are created at this point.
        list->defaultItem = child.source;
        list->SetLayout(child.layout);
        list->SetLineGap(child.lineGap);
        list->SetColumnGap(child.columnGap);
        list->SetLineCount(child.lineCount);
        list->SetColumnCount(child.columnCount);
        made = list;
        break;
      }
    }
    if (!made) continue;
    // Runs after the child is made, so the size given for this placement replaces the source's
    // own, while sourceWidth and sourceHeight keep the original.
    ApplyCommon(*made, child);
    component->AddChild(made);
    if (!child.group.empty()) members.emplace_back(made, &child);
  }
  for (const auto& [member, child] : members) {
    // A group name that no group child carries leaves the member ungrouped.
    if (auto group = groups.find(child->group); group != groups.end()) {
      member->SetGroup(group->second);
    }
  }
  // Comes last, when the children and groups are in place. Nested buttons have already had this
  // call inside their own CreateObject.
  if (auto* button = dynamic_cast<GButton*>(component.get())) button->ConstructExtension();
  return component;
}

}  // namespace Loomkit
