#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/toolkit/g_component.h"
#include "ui/toolkit/package_descriptor.h"

namespace Loomkit {

using ListLayoutType = ListLayout;
// Fills the item shown at `index` (a virtual list's items are reused for other indices).
using ListItemRenderer = std::function<void(int index, GObject* item)>;

// A scrolling list of items laid out in a single column or row, or flowing in rows or columns,
// with gaps between lines and columns; invisible items take no place when folded. A virtual
// list holds only the items its view shows: set an item renderer, then numItems; the items are
// made and rendered at the next stage update ("changes pending" until then), after which
// onVirtualRefreshed is raised. Renderers may add, remove or dispose anything, the list
// included. Main thread only.
class GList : public GComponent {
 public:
  GList();
  ~GList() override;

  // The url of the items AddItemFromPool and a virtual list make.
  std::string defaultItem;
  bool foldInvisibleItems = false;
  ListItemRenderer itemRenderer;

  ListLayoutType layout() const { return layout_; }
  void SetLayout(ListLayoutType layout);
  int lineGap() const { return lineGap_; }
  void SetLineGap(int gap);
  int columnGap() const { return columnGap_; }
  void SetColumnGap(int gap);
  // Items per line of a horizontal flow (columns) or per column of a vertical flow (lines);
  // 0 fits as many as the view holds.
  int columnCount() const { return columnCount_; }
  void SetColumnCount(int count);
  int lineCount() const { return lineCount_; }
  void SetLineCount(int count);

  // An item made from `url` (the default item when empty), added at the end.
  GObject* AddItemFromPool(const std::string& url = "");
  // Items leave for the pool, to be reused by later adds.
  void RemoveChildrenToPool();

  void SetVirtual();
  bool isVirtual() const { return virtual_; }
  int numItems() const { return virtual_ ? numItems_ : numChildren(); }
  void SetNumItems(int count);
  // Asks for a virtual refresh at the next stage update.
  void RefreshVirtualList();
  bool virtualChangesPending() const { return pending_; }
  EventListener onVirtualRefreshed{this, "onVirtualRefreshed"};

  // Run by the stage: shows the items of the view and renders them.
  void HandleVirtualRefresh();

  // A virtual list animates its items (again after the next refresh, when its items are made),
  // a row (single column, rows) or a column (single row, columns) of them sharing one delay; a
  // list that is not virtual animates itself.
  void PlayUIAnimation(AnimOrientation orien, bool isFlip, float moveDistance, float delay,
                       float ratio, float overshot, AnimUnitType unitType) override;
  using GObject::PlayUIAnimation;
  // Starts the items' animations, or hides the list while its items are not made yet.
  void InitListAnimation();

  // Items per line for a view of `view` units and items of `item` plus `gap`; an item size plus
  // gap of 0 or less counts one item per line.
  static int ItemsPerLine(float view, float item, float gap);

  void Dispose() override;

 protected:
  void HandleSizeChanged() override;
  void ChildStateChanged(GObject* child) override;
  void HandleScroll() override;

 private:
  void UpdateLayout();
  std::shared_ptr<GObject> TakeFromPool(const std::string& url);
  void ReturnToPool(const std::shared_ptr<GObject>& item);
  // The url each pooled or shown item was made from.
  static const std::string& UrlOf(const GObject& item) { return item.data; }
  engine::Vector2 VirtualItemSize();

  std::vector<std::pair<std::string, std::shared_ptr<GObject>>> pool_;
  ListLayoutType layout_ = ListLayoutType::SingleColumn;
  int lineGap_ = 0, columnGap_ = 0, columnCount_ = 0, lineCount_ = 0;
  int numItems_ = 0;
  bool virtual_ = false;
  bool pending_ = false;
  bool laying_ = false;

  float _aniDelay = 0;
  // An animation waits for the next virtual refresh.
  bool _isDelay = false;
  bool _isShowAnimation = false;
  AnimUnitType _unitType = AnimUnitType::None;
};

}  // namespace Loomkit
