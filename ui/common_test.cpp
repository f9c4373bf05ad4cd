/*
 * Checks the text lookups with plain strings, then the tree helpers on small component trees built
 * by hand. The text tests need no engine, but values they find stay cached for the process, so the
 * order of calls can matter. The tree tests share a fixture that owns an engine and names, tags
 * and attaches children; the callback writes names into a vector that is compared in order.
 */
#include "ui/common.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "ui/toolkit/g_image.h"
#include "ui/toolkit/g_list.h"
#include "ui/toolkit/window.h"

namespace Mox::Dravel {
namespace {

using Loomkit::GComponent;

TEST(CommonTest, StringIntAndBoolValuesOfUserData) {
  struct Case {
    const char* data;
    const char* key;
    const char* value;
  };
  // The key is searched as plain text, not as the start of a line: in the "reorder=4" row the
  // first "order" sits inside "reorder", so the answer is 4 and not 2.
  const Case cases[] = {
      {"order=3\npopup=1", "order", "3"},
      {"order=3\npopup=1", "popup", "1"},
      {"popup=1\norder=2", "order", "2"},
      {"x=1", "y", ""},
      {"", "order", ""},
      {"order=1", "", ""},
      {"order", "order", ""},
      {"reorder=4\norder=2", "order", "4"},
      {"title=a=b\n", "title", "a=b"},
      {"order\nx=5", "order", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Common::StringValue(c.data, c.key), c.value) << c.data << " / " << c.key;
  }
  // The first row asked for this same pair, so the answer now comes from the cache.
  EXPECT_EQ(Common::StringValue("order=3\npopup=1", "order"), "3") << "served again";
  EXPECT_EQ(Common::IntValue("order=3\npopup=1", "order", 1), 3);
  EXPECT_EQ(Common::IntValue("", "order", 1), 1);
  EXPECT_EQ(Common::IntValue("n= +7 \n", "n", 0), 7);
  EXPECT_EQ(Common::IntValue("n=-3", "n", 0), -3);
  EXPECT_TRUE(Common::BoolValue("order=3\npopup=1", "popup"));
  EXPECT_FALSE(Common::BoolValue("popup=0", "popup"));
  EXPECT_FALSE(Common::BoolValue("", "popup"));
  // 2147483648 is one above the largest 32-bit int. "n= " holds a blank, which is not the same as
  // an empty value and so does not give the default.
  for (const char* bad : {"n=x", "n=1.5", "n=2147483648", "n=+-1", "n= "}) {
    EXPECT_THROW(Common::IntValue(bad, "n", 0), std::invalid_argument) << bad;
    // Starts true so that an IntValueOr that leaves the flag alone fails the check below.
    bool valid = true;
    EXPECT_EQ(Common::IntValueOr(bad, "n", 9, &valid), 9) << bad;
    EXPECT_FALSE(valid) << bad;
  }
}

TEST(CommonTest, CachedValuesAreKeptApartByDataAndKey) {
  // As one text, data + "_" + key names both pairs "n=1_m_n".
  EXPECT_EQ(Common::StringValue("n=1_m", "n"), "1_m");
  // Must run after the line above, which has cached 1_m: a joined key would return that here,
  // although m_n does not occur in n=1.
  EXPECT_EQ(Common::StringValue("n=1", "m_n"), "");
}

TEST(CommonTest, ShortNamesAndIncludes) {
  EXPECT_EQ(Common::GetShortName("a/b/c"), "c");
  EXPECT_EQ(Common::GetShortName("c"), "c");
  EXPECT_EQ(Common::GetShortName("a/"), "");
  EXPECT_TRUE(Common::Include("tag=1", "tag"));
  EXPECT_FALSE(Common::Include("tag=1", "other"));
  // An empty tag counts as absent, although a plain std::string search would find it at position
  // 0.
  EXPECT_FALSE(Common::Include("", ""));
}

class CommonTreeTest : public ::testing::Test {
 protected:
  static std::shared_ptr<GComponent> Child(GComponent& parent, const std::string& name,
                                           const std::string& userData,
                                           std::shared_ptr<GComponent> made = nullptr) {
    if (!made) made = std::make_shared<GComponent>();
    made->SetName(name);
    made->baseUserData = userData;
    parent.AddChild(made);
    return made;
  }

  // Outlives the trees, which are locals of the test bodies and are released before the fixture.
  engine::Engine engine;
};

TEST_F(CommonTreeTest, BindChildrenCallsTaggedComponentsWithoutEnteringThem) {
  auto root = std::make_shared<GComponent>();
  auto tagged = Child(*root, "tagged", "cell=1");
  Child(*tagged, "inside tagged", "cell=2");
  auto plain = Child(*root, "plain", "");
  Child(*plain, "below plain", "cell=3");
  auto list = Child(*root, "list", "", std::make_shared<Loomkit::GList>());
  Child(*list, "in a list", "cell=4");
  Child(*root, "window", "cell=5", std::make_shared<Loomkit::Window>());
  root->AddChild(std::make_shared<Loomkit::GImage>());
  Child(*root, "last", "cell=6");

  std::vector<std::string> bound;
  Common::BindChildren(root.get(), [&](GComponent* comp) {
    bound.push_back(comp->name());
    // The walk goes on over what the component had when it started.
    if (comp->name() == "tagged") root->RemoveChild(plain.get());
  });
  // "plain" is removed while "tagged" is being handled, yet its child is still visited.
  EXPECT_EQ(bound, (std::vector<std::string>{"tagged", "below plain", "last"}));
  EXPECT_THROW(Common::BindChildren(nullptr, [](GComponent*) {}), std::invalid_argument);
}

TEST_F(CommonTreeTest, PerspectiveReachesEveryComponentBelow) {
  auto root = std::make_shared<GComponent>();
  auto inner = Child(*root, "inner", "");
  auto deeper = Child(*inner, "deeper", "");
  auto image = std::make_shared<Loomkit::GImage>();
  inner->AddChild(image);
  Common::SetPerspective(root.get(), true);
  EXPECT_TRUE(root->perspective());
  EXPECT_TRUE(inner->perspective());
  EXPECT_TRUE(deeper->perspective());
  EXPECT_FALSE(image->perspective()) << "only components";
  Common::SetPerspective(image.get(), true);
  EXPECT_FALSE(image->perspective());
  Common::SetPerspective(nullptr, true);
}

TEST_F(CommonTreeTest, SystemLanguageIsTheEngines) {
  // The setting is process-wide, so it is put back with Reset at the end of the test.
  engine::Application::SetSystemLanguage(engine::SystemLanguage::Japanese);
  EXPECT_EQ(Common::GetSystemLanguage(), static_cast<int>(engine::SystemLanguage::Japanese));
  engine::Application::Reset();
}

}  // namespace
}  // namespace Mox::Dravel
