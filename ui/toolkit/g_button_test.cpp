/*
 * Builds a package with two buttons, gives only one of them translations, and then calls
 * refreshText by hand with each button's position in the parent's description. It checks the
 * stored titles as well as the text the title child shows.
 */
#include "ui/toolkit/g_button.h"

#include <gtest/gtest.h>

#include "ui/toolkit/g_text_field.h"
#include "ui/toolkit/translation_helper.h"
#include "ui/toolkit/ui_test_content.h"

namespace Loomkit {
namespace {

using testing::UIContentTest;

class ButtonTextTest : public UIContentTest {
 protected:
  // The string table is reached through static calls and outlives the fixture, so it is dropped
  // here before another test can see it.
  ~ButtonTextTest() override { TranslationHelper::Clear(); }
};

TEST_F(ButtonTextTest, RefreshTextReadsTheTitlesAgainThroughTheNewStringTable) {
  WriteUIPackage("Shop", R"({"components": [
      {"name": "Main", "width": 200, "height": 100, "children": [
        {"kind": "component", "name": "buy", "component": "Button", "text": "Buy"},
        {"kind": "component", "name": "back", "component": "Button", "text": "Back"}]},
      {"name": "Button", "type": "button", "width": 80, "height": 30, "children": [
        {"kind": "text", "name": "title", "text": "?"}]}]})");
  // A key joins the component's name and the child's name, with "-selected" added for the selected
  // title. The button "back" has no entry on purpose.
  Write("strings/cn.xml", R"(<strings><string name="Main-buy">购买</string>)"
                          R"(<string name="Main-buy-selected">已购买</string></strings>)");
  PackAndStart();
  ASSERT_NE(AddPackage("Shop"), nullptr);
  const auto main = Create("Shop", "Main");
  auto* buy = dynamic_cast<GButton*>(main->GetChild("buy"));
  auto* back = dynamic_cast<GButton*>(main->GetChild("back"));
  ASSERT_NE(buy, nullptr);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(buy->title(), "Buy");

  bool applied = false;
  UIPackage::SetStringSource("strings/cn.xml", false, [&applied](bool ok) { applied = ok; });
  // The source has to be applied by the time the call returns, since no frame is stepped here.
  ASSERT_TRUE(applied);
  const ItemDescription& description = *main->packageItem.lock()->description;
  buy->refreshText(description, 0);
  back->refreshText(description, 1);
  EXPECT_EQ(buy->title(), "购买");
  EXPECT_EQ(buy->selectedTitle(), "已购买");
  EXPECT_EQ(buy->GetChild("title")->text(), "购买") << "shown at once";
  buy->SetSelected(true);
  EXPECT_EQ(buy->GetChild("title")->text(), "已购买");
  EXPECT_EQ(back->title(), "Back") << "no translation: the description's own text";
  EXPECT_EQ(back->selectedTitle(), "");
  // The description has two children, so position 7 ends at the range check.
  back->refreshText(description, 7);
  EXPECT_EQ(back->title(), "Back") << "outside the description: nothing";

  // A plain object has no texts to read again.
  GTextField label;
  label.SetText("kept");
  label.refreshText(description, 0);
  EXPECT_EQ(label.text(), "kept");
}

}  // namespace
}  // namespace Loomkit
