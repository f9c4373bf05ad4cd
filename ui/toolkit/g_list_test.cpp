/*
 * Checks GList with a real package holding one 50 by 20 component. Plain lists are read straight
 * after a change, since they lay out at once, while virtual lists need a Step before their items
 * exist. The numbers expected below follow from the item size and the 170 by 100 view that the
 * List helper sets up.
 */
#include "ui/toolkit/g_list.h"

#include <gtest/gtest.h>

#include "ui/toolkit/g_text_field.h"
#include "ui/toolkit/scroll_pane.h"
#include "ui/toolkit/ui_test_content.h"

namespace Loomkit {
namespace {

using testing::UIContentTest;

class GListTest : public UIContentTest {
 protected:
  GListTest() {
    // The package has to be written before PackAndStart packs the content, and can be added only
    // after that.
    WriteUIPackage("List", R"({"components": [{"name": "Item", "width": 50, "height": 20,
        "children": [{"kind": "text", "name": "label"}]}]})");
    PackAndStart();
    EXPECT_NE(AddPackage("List"), nullptr);
  }

  std::shared_ptr<GList> List(ListLayoutType layout, int lineGap, int columnGap) {
    auto list = std::make_shared<GList>();
    list->defaultItem = "ui://List/Item";
    // Three items of 50 with gaps of 10 fill the width of 170 exactly.
    list->SetSize(170, 100);
    list->SetLayout(layout);
    list->SetLineGap(lineGap);
    list->SetColumnGap(columnGap);
    return list;
  }

  static std::vector<engine::Vector2> Positions(const GList& list) {
    std::vector<engine::Vector2> positions;
    for (const auto& child : list.GetChildren()) positions.push_back({child->x(), child->y()});
    return positions;
  }
};

TEST_F(GListTest, ItemsPerLineCountsOneWhenItemAndGapAreNotPositive) {
  struct Case {
    float view, item, gap;
    int perLine;
  };
  // The first case gives floor(180 / 60) = 3. A view of 40 holds no whole item and still counts 1,
  // and the last three have steps of 0, 0 and -10, which skip the division.
  const Case cases[] = {{170, 50, 10, 3}, {170, 50, 0, 3},   {200, 50, 0, 4},  {40, 50, 0, 1},
                        {170, 0, 0, 1},   {170, 50, -50, 1}, {170, 10, -20, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(GList::ItemsPerLine(c.view, c.item, c.gap), c.perLine)
        << c.view << " " << c.item << " " << c.gap;
  }
}

TEST_F(GListTest, LayoutsPlaceItemsWithTheirGaps) {
  struct Case {
    const char* what;
    ListLayoutType layout;
    int lineGap, columnGap;
    std::vector<engine::Vector2> positions;
  };
  // In rows of three the fourth item wraps to y = 20 + 2 = 22. In columns floor((100 + 6) / 26) =
  // 4 items fit, so all four share the first column.
  const Case cases[] = {
      {"column", ListLayoutType::SingleColumn, 5, 0, {{0, 0}, {0, 25}, {0, 50}, {0, 75}}},
      {"row", ListLayoutType::SingleRow, 0, 4, {{0, 0}, {54, 0}, {108, 0}, {162, 0}}},
      {"rows of three",
       ListLayoutType::FlowHorizontal,
       2,
       10,
       {{0, 0}, {60, 0}, {120, 0}, {0, 22}}},
      {"columns of four", ListLayoutType::FlowVertical, 6, 1, {{0, 0}, {0, 26}, {0, 52}, {0, 78}}},
      {"no place between items: one per line",
       ListLayoutType::FlowHorizontal,
       0,
       -50,
       {{0, 0}, {0, 20}, {0, 40}, {0, 60}}},
  };
  for (const Case& c : cases) {
    auto list = List(c.layout, c.lineGap, c.columnGap);
    for (int i = 0; i < 4; ++i) list->AddItemFromPool();
    EXPECT_EQ(Positions(*list), c.positions) << c.what;
  }
}

TEST_F(GListTest, FoldedInvisibleItemsTakeNoPlace) {
  auto list = List(ListLayoutType::SingleColumn, 0, 0);
  list->foldInvisibleItems = true;
  for (int i = 0; i < 3; ++i) list->AddItemFromPool();
  list->GetChildAt(1)->SetVisible(false);
  // Hiding and showing the second item moves the third at once, from 40 to 20 and back, with no
  // refresh asked for.
  EXPECT_EQ(list->GetChildAt(2)->y(), 20);
  list->GetChildAt(1)->SetVisible(true);
  EXPECT_EQ(list->GetChildAt(2)->y(), 40);
  EXPECT_EQ(list->scrollPane()->contentHeight(), 60);
}

TEST_F(GListTest, VirtualListMakesAndRendersOnlyTheVisibleItemsAtTheNextStageUpdate) {
  auto list = List(ListLayoutType::SingleColumn, 5, 0);
  std::vector<int> rendered;
  list->itemRenderer = [&rendered](int index, GObject* item) {
    rendered.push_back(index);
    item->asCom()->GetChild("label")->SetText(std::to_string(index));
  };
  int refreshes = 0;
  list->onVirtualRefreshed.Add([&refreshes](EventContext*) { ++refreshes; });
  list->SetVirtual();
  list->SetNumItems(100000);
  EXPECT_TRUE(list->virtualChangesPending());
  EXPECT_TRUE(rendered.empty());
  EXPECT_EQ(list->numChildren(), 0);

  Step();

  EXPECT_FALSE(list->virtualChangesPending());
  EXPECT_EQ(refreshes, 1);
  // A 100 high view of 20 high items 5 apart shows lines 0 to 4.
  EXPECT_EQ(rendered, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(list->numChildren(), 5);
  EXPECT_EQ(list->numItems(), 100000);
  // Every line but the last has a gap after it, giving 2499995.
  EXPECT_FLOAT_EQ(list->scrollPane()->contentHeight(), 100000 * 25 - 5);
  EXPECT_EQ(list->GetChildAt(4)->y(), 100);

  rendered.clear();
  // Position 125000 divided by the step of 25 makes 5000 the first line. The label is checked
  // because a reused item would show its old number if it were not rendered again.
  list->scrollPane()->SetPosY(25 * 5000);
  Step();
  EXPECT_EQ(rendered, (std::vector<int>{5000, 5001, 5002, 5003, 5004}));
  EXPECT_EQ(list->GetChildAt(0)->asCom()->GetChild("label")->text(), "5000");
  EXPECT_EQ(list->numChildren(), 5);
}

TEST_F(GListTest, ItemRendererMayDisposeTheListMidRefresh) {
  auto list = List(ListLayoutType::SingleColumn, 0, 0);
  int calls = 0;
  list->itemRenderer = [&calls, &list](int, GObject*) {
    ++calls;
    list->Dispose();
    list.reset();
  };
  list->SetVirtual();
  list->SetNumItems(10);
  Step();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(list, nullptr);
}

}  // namespace
}  // namespace Loomkit
