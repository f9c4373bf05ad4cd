/*
 * Places a list's items in one of two ways. A plain list keeps all its items as children, and
 * UpdateLayout places them at once whenever a setting, the size or a child changes. A virtual list
 * only marks itself pending and queues with the stage, which later runs HandleVirtualRefresh to
 * rebuild the lines in view. Both ways draw items from one pool keyed by url, and both must expect
 * handlers and renderers to change or dispose the list while they run.
 */
#include "ui/toolkit/g_list.h"

#include <algorithm>
#include <cmath>

#include "ui/toolkit/scroll_pane.h"
#include "ui/toolkit/stage.h"
#include "ui/toolkit/ui_package.h"

namespace Loomkit {
namespace {

// True when lines follow one another downwards: FlowHorizontal fills a row first, so it grows in
// height like a single column.
bool ScrollsVertically(ListLayoutType layout) {
  return layout == ListLayoutType::SingleColumn || layout == ListLayoutType::FlowHorizontal;
}

}  // namespace

GList::GList() {
  compType = CompType::List;
  SetupOverflow(true, true, {});
}

GList::~GList() = default;

// The last item needs no gap after it, so the view is counted as one gap longer: a view of 170
// with items of 50 and gaps of 10 gives floor(180 / 60) = 3. The result is at least 1, so callers
// can divide by it.
int GList::ItemsPerLine(float view, float item, float gap) {
  const float step = item + gap;
  // Written as a negation so that NaN is caught as well.
  if (!(step > 0)) return 1;
  return std::max(1, static_cast<int>(std::floor((view + gap) / step)));
}

void GList::SetLayout(ListLayoutType layout) {
  layout_ = layout;
  UpdateLayout();
}

void GList::SetLineGap(int gap) {
  lineGap_ = gap;
  UpdateLayout();
}

void GList::SetColumnGap(int gap) {
  columnGap_ = gap;
  UpdateLayout();
}

void GList::SetColumnCount(int count) {
  columnCount_ = count;
  UpdateLayout();
}

void GList::SetLineCount(int count) {
  lineCount_ = count;
  UpdateLayout();
}

// Reuses the first pooled item made from the wanted url, or makes a new one and notes the url in
// its data, where UrlOf reads it back. An entry disposed while it was pooled is dropped. The
// result is null when nothing can be made from the url, so callers must check it.
std::shared_ptr<GObject> GList::TakeFromPool(const std::string& url) {
  const std::string& wanted = url.empty() ? defaultItem : url;
  auto found = std::find_if(pool_.begin(), pool_.end(),
                            [&wanted](const auto& entry) { return entry.first == wanted; });
  if (found != pool_.end()) {
    // Copied before the erase, which destroys the entry that found points to.
    std::shared_ptr<GObject> item = found->second;
    pool_.erase(found);
    if (!item->isDisposed()) return item;
  }
  std::shared_ptr<GObject> item = UIPackage::CreateObjectFromURL(wanted);
  if (item) item->data = wanted;
  return item;
}

// The pool key is read from the item's data, so data must stay as TakeFromPool set it for the item
// to be found again under its url.
void GList::ReturnToPool(const std::shared_ptr<GObject>& item) {
  if (!item->isDisposed()) pool_.emplace_back(UrlOf(*item), item);
}

GObject* GList::AddItemFromPool(const std::string& url) {
  std::shared_ptr<GObject> item = TakeFromPool(url);
  return item ? AddChild(item) : nullptr;
}

void GList::RemoveChildrenToPool() {
  for (const auto& child : GetChildren()) {
    RemoveChild(child.get());
    ReturnToPool(child);
  }
}

// Turning virtual is final. Items already shown go to the pool, where the first refresh can reuse
// those made from the default item.
void GList::SetVirtual() {
  if (virtual_) return;
  virtual_ = true;
  RemoveChildrenToPool();
  RefreshVirtualList();
}

void GList::SetNumItems(int count) {
  // Items about to be reused or dropped must not keep a displaced place or alpha.
  StopAllUIAnimation();
  if (!virtual_) {
    // A plain list grows or shrinks to that many default items now.
    count = std::max(0, count);
    while (numChildren() > count) {
      const std::shared_ptr<GObject> last = GetChildren().back();
      RemoveChild(last.get());
      ReturnToPool(last);
    }
    // A null result ends the loop; without that test an url that makes nothing would keep it
    // running for ever.
    while (numChildren() < count && AddItemFromPool()) {
    }
    if (itemRenderer) {
      // The renderer is copied because it may replace itemRenderer, or dispose the list and so
      // clear it, while it is running. The list is held for the same reason, and numChildren is
      // read again on each pass because a renderer may add or remove items.
      const ListItemRenderer renderer = itemRenderer;
      const std::shared_ptr<GObject> keep = shared_from_this();
      for (int i = 0; i < numChildren() && !isDisposed(); ++i) renderer(i, GetChildAt(i));
    }
    return;
  }
  numItems_ = std::max(0, count);
  RefreshVirtualList();
}

// The list must already be owned by a shared_ptr, as shared_from_this needs one. When the list is
// queued more than once, the first run clears pending_ and the next returns at once.
void GList::RefreshVirtualList() {
  if (!virtual_ || isDisposed()) return;
  pending_ = true;
  Stage::inst().QueueVirtualRefresh(std::static_pointer_cast<GList>(shared_from_this()));
}

// Taken from the package's description, so no item has to be made to measure it. Every item of a
// virtual list is placed as if it had this size.
engine::Vector2 GList::VirtualItemSize() {
  if (PackageItem* item = UIPackage::GetItemByURL(defaultItem)) {
    return {static_cast<float>(item->width), static_cast<float>(item->height)};
  }
  return {0, 0};
}

void GList::HandleVirtualRefresh() {
  if (!pending_ || isDisposed()) return;
  // Cleared before any renderer runs, so that a refresh asked for by a renderer stays pending for
  // a later update.
  pending_ = false;
  // Held: a renderer may drop every other reference to the list.
  const std::shared_ptr<GObject> keep = shared_from_this();
  ScrollPane* pane = scrollPane();
  const engine::Vector2 itemSize = VirtualItemSize();
  const bool vertical = ScrollsVertically(layout_);
  int perLine = 1;
  if (layout_ == ListLayoutType::FlowHorizontal) {
    perLine = columnCount_ > 0 ? columnCount_
                               : ItemsPerLine(pane->viewWidth(), itemSize.x, float(columnGap_));
  } else if (layout_ == ListLayoutType::FlowVertical) {
    perLine =
        lineCount_ > 0 ? lineCount_ : ItemsPerLine(pane->viewHeight(), itemSize.y, float(lineGap_));
  }
  // The distance between line starts along the scrolling axis, then between neighbours within a
  // line.
  const float lineStep = vertical ? itemSize.y + float(lineGap_) : itemSize.x + float(columnGap_);
  const float crossStep = vertical ? itemSize.x + float(columnGap_) : itemSize.y + float(lineGap_);
  // Rounded up, so a partly filled line counts: 10 items at 3 per line give (10 + 2) / 3 = 4
  // lines.
  const int lines = (numItems_ + perLine - 1) / perLine;
  // The last line has no gap after it: 100 lines of 20 with gaps of 5 take 100 * 25 - 5 = 2495.
  const float extent = lines > 0 ? lines * lineStep - (vertical ? lineGap_ : columnGap_) : 0;
  const float cross =
      std::min(perLine, std::max(numItems_, 1)) * crossStep - (vertical ? columnGap_ : lineGap_);
  if (vertical) {
    pane->SetContentSize(std::max(0.0f, cross), std::max(0.0f, extent));
  } else {
    pane->SetContentSize(std::max(0.0f, extent), std::max(0.0f, cross));
  }
  const float position = vertical ? pane->posY() : pane->posX();
  const float view = vertical ? pane->viewHeight() : pane->viewWidth();
  // The defaults show every line and stay in force when the step is not positive. With no items
  // lastLine is -1, which makes end 0 and leaves the loop below without a pass.
  int firstLine = 0, lastLine = lines - 1;
  if (lineStep > 0) {
    firstLine = std::clamp(static_cast<int>(std::floor(position / lineStep)), 0, lines);
    lastLine = std::min(lines - 1, static_cast<int>(std::floor((position + view) / lineStep)));
  }
  const int first = firstLine * perLine;
  const int end = std::min(numItems_, (lastLine + 1) * perLine);
  laying_ = true;
  // Shown items go back first and are drawn again below, possibly for another index, so a renderer
  // must set everything that depends on the index.
  RemoveChildrenToPool();
  for (int index = first; index < end; ++index) {
    std::shared_ptr<GObject> item = TakeFromPool("");
    if (!item) break;
    AddChild(item);
    const int line = index / perLine, column = index % perLine;
    if (vertical) {
      item->SetXY(column * crossStep, line * lineStep);
    } else {
      item->SetXY(line * lineStep, column * crossStep);
    }
    if (itemRenderer) {
      const ListItemRenderer renderer = itemRenderer;
      renderer(index, item.get());
    }
    // The list is still held by keep, but a disposed one gets no further items, animation or
    // event.
    if (isDisposed()) return;
  }
  laying_ = false;
  // InitListAnimation clears _isDelay itself when it starts an item; clearing it here also covers
  // a refresh that made no items.
  if (_isDelay) {
    InitListAnimation();
    // Changes made by a renderer: the list stays hidden and tries again after the next refresh.
    if (!pending_) _isDelay = false;
  }
  onVirtualRefreshed.Call();
}

void GList::PlayUIAnimation(AnimOrientation orien, bool isFlip, float moveDistance, float delay,
                            float ratio, float overshot, AnimUnitType unitType) {
  StopAllUIAnimation();
  if (!virtual_) {
    GObject::PlayUIAnimation(orien, isFlip, moveDistance, delay, ratio, overshot, unitType);
    return;
  }
  _aniDelay = delay;
  // The duration is divided by ratio, so a ratio of 2 plays in half the time.
  SetAnimationSettings(orien, isFlip, moveDistance, kShowAnimationDuration / ratio, overshot);
  _isDelay = true;
  _isShowAnimation = true;
  animatesOwnChildren_ = true;
  _animationCompList.clear();
  // Derived from the layout; the caller's unitType counts only for a plain list.
  _unitType = ScrollsVertically(layout_) ? AnimUnitType::Row : AnimUnitType::Column;
  InitListAnimation();
}

void GList::InitListAnimation() {
  ScrollPane* pane = scrollPane();
  if (pane == nullptr) return;
  const engine::Vector2 itemSize = VirtualItemSize();
  int perLine = 1;
  if (_unitType == AnimUnitType::Row) {
    perLine = ItemsPerLine(pane->viewWidth(), itemSize.x, float(columnGap_));
  } else if (_unitType == AnimUnitType::Column) {
    perLine = ItemsPerLine(pane->viewHeight(), itemSize.y, float(lineGap_));
  }
  SetVisible(true);
  StartAnimationTimer();
  int counted = 0;
  for (const auto& child : GetChildren()) {
    if (foldInvisibleItems && !child->visible()) continue;
    // The integer division gives a whole line one delay: at 3 per line, items 0 to 2 wait no step
    // and items 3 to 5 wait one.
    const float delay = _aniDelay * kShowAnimationStagger * static_cast<float>(counted / perLine);
    ++counted;
    // Items still to be made or rendered: they start after the refresh.
    if (pending_) {
      SetVisible(false);
      continue;
    }
    InitUIAnimation(child.get(), delay);
    _isDelay = false;
  }
}

void GList::UpdateLayout() {
  if (virtual_) {
    RefreshVirtualList();
    return;
  }
  // Calls that come back here while items are being placed return at once, so a layout never nests
  // in itself.
  if (laying_ || isDisposed()) return;
  laying_ = true;
  ScrollPane* pane = scrollPane();
  // Folded items are left out before counting, so they use up no place in a line either.
  std::vector<GObject*> placed;
  for (const auto& child : GetChildren()) {
    if (foldInvisibleItems && !child->visible()) continue;
    placed.push_back(child.get());
  }
  float contentWidth = 0, contentHeight = 0;
  int perLine = 1;
  const bool flowsInRows = layout_ == ListLayoutType::FlowHorizontal;
  const bool flowsInColumns = layout_ == ListLayoutType::FlowVertical;
  // When the count is fitted to the view, the first placed item's size stands for all of them.
  if (!placed.empty() && flowsInRows) {
    perLine = columnCount_ > 0 ? columnCount_
                               : ItemsPerLine(pane->viewWidth(), placed[0]->width(), columnGap_);
  } else if (!placed.empty() && flowsInColumns) {
    perLine = lineCount_ > 0 ? lineCount_
                             : ItemsPerLine(pane->viewHeight(), placed[0]->height(), lineGap_);
  }
  // lineExtent is the tallest item of the current row, or the widest of the current column; the
  // next line starts beyond it.
  float x = 0, y = 0, lineExtent = 0;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    GObject* item = placed[i];
    const bool newLine = i > 0 && static_cast<int>(i) % perLine == 0;
    switch (layout_) {
      case ListLayoutType::SingleColumn:
        if (i > 0) y += lineGap_;
        item->SetXY(0, y);
        y += item->height();
        contentWidth = std::max(contentWidth, item->width());
        contentHeight = y;
        break;
      case ListLayoutType::SingleRow:
        if (i > 0) x += columnGap_;
        item->SetXY(x, 0);
        x += item->width();
        contentWidth = x;
        contentHeight = std::max(contentHeight, item->height());
        break;
      case ListLayoutType::FlowHorizontal:
        if (newLine) {
          x = 0;
          y += lineExtent + lineGap_;
          lineExtent = 0;
        } else if (i > 0) {
          x += columnGap_;
        }
        item->SetXY(x, y);
        x += item->width();
        lineExtent = std::max(lineExtent, item->height());
        contentWidth = std::max(contentWidth, x);
        contentHeight = y + lineExtent;
        break;
      case ListLayoutType::FlowVertical:
        if (newLine) {
          y = 0;
          x += lineExtent + columnGap_;
          lineExtent = 0;
        } else if (i > 0) {
          y += lineGap_;
        }
        item->SetXY(x, y);
        y += item->height();
        lineExtent = std::max(lineExtent, item->width());
        contentHeight = std::max(contentHeight, y);
        contentWidth = x + lineExtent;
        break;
    }
  }
  pane->SetContentSize(contentWidth, contentHeight);
  laying_ = false;
}

void GList::HandleSizeChanged() {
  GComponent::HandleSizeChanged();
  UpdateLayout();
}

// A virtual list adds and removes its own children during a refresh; reacting to them could make
// each refresh ask for another.
void GList::ChildStateChanged(GObject*) {
  if (!virtual_) UpdateLayout();
}

void GList::HandleScroll() {
  if (virtual_) RefreshVirtualList();
}

void GList::Dispose() {
  if (isDisposed()) return;
  // Pooled items are not children, so they are disposed here. They are moved out first so that the
  // loop does not depend on pool_ staying unchanged.
  const auto pooled = std::move(pool_);
  pool_.clear();
  for (const auto& entry : pooled) entry.second->Dispose();
  // Drops whatever the renderer captured, which may include a reference to this list.
  itemRenderer = nullptr;
  GComponent::Dispose();
}

}  // namespace Loomkit
