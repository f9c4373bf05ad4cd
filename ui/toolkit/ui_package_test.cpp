/*
 * Follows UI packages from their JSON description to registration, object creation, texture
 * loading and removal. The tests write a description with its images, pack it, start the engine
 * and then register the package, and that order matters because AddPackage reads what was packed.
 * Other tests feed in damaged descriptions and components that contain each other, to show where
 * registration refuses and where creation stops.
 */
#include "ui/toolkit/ui_package.h"

#include <gtest/gtest.h>

#include "ui/toolkit/g_button.h"
#include "ui/toolkit/g_image.h"
#include "ui/toolkit/g_loader.h"
#include "ui/toolkit/g_text_field.h"
#include "ui/toolkit/ui_test_content.h"

namespace Loomkit {
namespace {

using testing::UIContentTest;

// Inside the raw string \n stays two characters, and the JSON parser turns it into the line break
// that the userData and caption checks expect. Main has one child of each kind the tests look at,
// and its type "button" is what makes the second component come out as a GButton.
constexpr const char* kLogin = R"({
  "images": ["bg.png", "star.png"], "sounds": ["click.mp3"],
  "components": [
    {"name": "Main", "width": 400, "height": 300, "userData": "order=2\npopup=1",
     "margin": [5, 6, 0, 0], "children": [
      {"kind": "image", "name": "bg", "image": "bg"},
      {"kind": "text", "name": "caption", "text": "Line one\nLine two", "x": 3, "y": 4},
      {"kind": "component", "name": "ok", "component": "Button", "x": 10, "y": 20},
      {"kind": "loader", "name": "picture", "url": "ui://Login/star", "width": 2, "height": 2}]},
    {"name": "Button", "type": "button", "width": 80, "height": 30, "children": [
      {"kind": "text", "name": "title", "text": "OK"},
      {"kind": "loader", "name": "icon", "url": "ui://Login/star"}]}]})";

class UIPackageTest : public UIContentTest {
 protected:
  // The image sizes matter to the checks: bg gets its width of 8 from its picture, since the
  // description gives it none, and the picture loader reports star's 2.
  void PackLogin() {
    WriteUIPackage("Login", kLogin, {{"bg.png", {8, 4}}, {"star.png", {2, 2}}},
                   {{"click.mp3", "ID3"}});
    PackAndStart();
  }
};

TEST_F(UIPackageTest, AddedPackageBuildsTheAuthoredTree) {
  PackLogin();
  UIPackage* package = AddPackage("Login");
  ASSERT_NE(package, nullptr);
  EXPECT_EQ(UIPackage::GetByName("Login"), package);
  EXPECT_EQ(UIPackage::GetById("Login"), package);
  EXPECT_EQ(UIPackage::GetPackages(), std::vector<UIPackage*>{package});
  // Items go by their name without an extension, while the file carries the package name as a
  // prefix.
  EXPECT_EQ(package->GetItemByName("atlas0")->file, "Login_atlas0.png");
  EXPECT_EQ(package->GetItemByName("click")->file, "Login_click.mp3");

  auto main = Create("Login", "Main");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->baseUserData, "order=2\npopup=1");
  EXPECT_EQ(main->numChildren(), 4);
  auto* caption = dynamic_cast<GTextField*>(main->GetChild("caption"));
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->textField()->lines(), (std::vector<std::string>{"Line one", "Line two"}));
  auto* bg = dynamic_cast<GImage*>(main->GetChild("bg"));
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->width(), 8);
  auto* ok = dynamic_cast<GButton*>(main->GetChild("ok"));
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->compType, CompType::Button);
  // The title is not set on Main's child but read from the "title" text inside Button.
  EXPECT_EQ(ok->title(), "OK");
  EXPECT_EQ(ok->x(), 10);
  // The engine tree: the component, its inner container (it has a margin), the children.
  engine::GameObject* object = main->displayObject()->gameObject();
  EXPECT_EQ(object->name(), "Main");
  EXPECT_EQ(ChildNames(object), std::vector<std::string>{"Container"});
  EXPECT_EQ(ChildNames(main->container()->gameObject()),
            (std::vector<std::string>{"bg", "caption", "ok", "picture"}));
  // Toolkit y grows downwards and engine y upwards, so the margin 5, 6 becomes 5, -6 here and the
  // caption's 3, 4 becomes 3, -4 below.
  EXPECT_EQ(main->container()->gameObject()->transform()->localPosition(),
            (engine::Vector3{5, -6, 0}));
  EXPECT_EQ(caption->displayObject()->gameObject()->transform()->localPosition(),
            (engine::Vector3{3, -4, 0}));
}

// Loading is lazy: registering requests nothing, the first object that needs the atlas page
// requests it, and a second object made while the page is still on its way shares that request.
TEST_F(UIPackageTest, AtlasIsAskedOfTheLoaderOnceAndAPlaceholderStandsInUntilItArrives) {
  PackLogin();
  std::vector<std::string> asked;
  ASSERT_NE(AddPackage("Login", &asked), nullptr);
  EXPECT_TRUE(asked.empty());

  auto main = Create("Login", "Main");
  auto second = Create("Login", "Main");
  EXPECT_EQ(asked, std::vector<std::string>{"LOOM/Login/Login_atlas0.png"});
  auto* bg = dynamic_cast<GImage*>(main->GetChild("bg"));
  EXPECT_EQ(bg->texture()->nativeTexture(), NTexture::Empty()->nativeTexture());

  // A few frames let the pending page arrive, and the image made earlier then shows it without
  // being created again.
  Step(3);
  engine::Texture* page = bg->texture()->nativeTexture();
  ASSERT_NE(page, nullptr);
  EXPECT_NE(page, NTexture::Empty()->nativeTexture());
  // Width 11 is neither bg's 8 nor star's 2: this is the shared page, not a single picture, which
  // is why the loader below has the same native texture.
  EXPECT_EQ(page->width(), 11);
  auto* picture = dynamic_cast<GLoader*>(main->GetChild("picture"));
  EXPECT_EQ(picture->texture()->nativeTexture(), page);
  EXPECT_EQ(picture->sourceWidth, 2);

  // Unloaded, the page is asked again by the next object made from it.
  UIPackage::GetByName("Login")->UnloadAssets();
  // After unloading, the existing image has no native texture at all, not the placeholder it
  // showed before the first load.
  EXPECT_EQ(bg->texture()->nativeTexture(), nullptr);
  auto third = Create("Login", "Main");
  EXPECT_EQ(asked.size(), 2u);
}

TEST_F(UIPackageTest, UnknownNamesCreateNothing) {
  PackLogin();
  AddPackage("Login");
  EXPECT_EQ(UIPackage::CreateObject("Login", "Nothing"), nullptr);
  EXPECT_EQ(UIPackage::CreateObject("Nobody", "Main"), nullptr);
  // atlas0 is a registered item, but not one that an object can be made from.
  EXPECT_EQ(UIPackage::CreateObject("Login", "atlas0"), nullptr);
  // This URL names a package without an item.
  EXPECT_EQ(UIPackage::CreateObjectFromURL("ui://Login"), nullptr);
}

TEST_F(UIPackageTest, BadDescriptionsAreRejectedWholeAndNothingIsRegistered) {
  WriteUIPackage("Login", kLogin, {{"bg.png", {8, 4}}, {"star.png", {2, 2}}},
                 {{"click.mp3", "ID3"}});
  // Reads back the packed description, so that the variants below differ from a valid one just
  // where they are damaged.
  const auto good = [this] {
    std::ifstream in(root / "source/LOOM/Login/Login_lmk.bytes", std::ios::binary);
    return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), {}};
  }();
  // A description whose only component holds itself, written as the packer would not.
  PackageDescription selfContaining;
  selfContaining.id = selfContaining.name = "Loop";
  ItemDescription loop;
  loop.id = "c";
  loop.name = "Loop";
  ChildDescription inner;
  inner.kind = ChildKind::Component;
  inner.name = "again";
  // The child points back at its own package and item. The id "c" given above is what the expected
  // error text quotes.
  inner.source = "ui://Loop/Loop";
  loop.children.push_back(inner);
  selfContaining.items.push_back(loop);

  std::vector<std::uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
  std::vector<std::uint8_t> wrongMagic = good;
  wrongMagic[0] = 'X';
  std::vector<std::uint8_t> wrongVersion = good;
  // Byte 4 is the first one after the four bytes of magic, so this touches the version and leaves
  // the magic valid.
  wrongVersion[4] = 2;
  std::vector<std::uint8_t> countPastEnd = good;
  // The item count follows magic, version and the two names ("Login" each).
  const std::size_t countAt = 4 + 4 + (4 + 5) * 2;
  // countAt is 26: 4 for magic, 4 for version and twice 9 for a length with five letters. Raising
  // the fourth byte of the count claims far more items than the data holds, which must be refused
  // before any item is read.
  countPastEnd[countAt + 3] = 0x7F;
  // Maps a package name to its damaged bytes and the exact error expected for them.
  const std::map<std::string, std::pair<std::vector<std::uint8_t>, std::string>> bad{
      {"Truncated", {truncated, "truncated"}},
      {"WrongMagic", {wrongMagic, "wrong magic"}},
      {"WrongVersion", {wrongVersion, "unsupported version"}},
      {"CountPastEnd", {countPastEnd, "item count past the end"}},
      {"Loop", {selfContaining.Write(), "component c contains itself"}}};
  for (const auto& [name, entry] : bad) {
    // The descriptions must be in place before PackAndStart, or DescriptionBytes would have
    // nothing to fetch.
    Write("LOOM/" + name + "/" + name + "_lmk.bytes", entry.first);
  }
  PackAndStart();

  for (const auto& [name, entry] : bad) {
    std::string error;
    EXPECT_EQ(UIPackage::AddPackage(DescriptionBytes(name), name, FacadeLoader(), &error), nullptr)
        << name;
    EXPECT_EQ(error, entry.second) << name;
    EXPECT_EQ(UIPackage::GetByName(name), nullptr);
  }
  EXPECT_TRUE(UIPackage::GetPackages().empty());
  // The intact package still registers after the refusals, so they left no state behind that
  // blocks it.
  EXPECT_NE(AddPackage("Login"), nullptr);
}

// Neither description contains itself, so both packages register; the cycle only shows when an
// object is built, and there the nesting cap has to end it.
TEST_F(UIPackageTest, ComponentsContainingEachOtherAcrossPackagesStopAtTheNestingCap) {
  WriteUIPackage("A", R"({"components": [{"name": "Outer", "children": [
      {"kind": "component", "name": "b", "component": "ui://B/Inner"}]}]})");
  WriteUIPackage("B", R"({"components": [{"name": "Inner", "children": [
      {"kind": "component", "name": "a", "component": "ui://A/Outer"}]}]})");
  PackAndStart();
  ASSERT_NE(AddPackage("A"), nullptr);
  ASSERT_NE(AddPackage("B"), nullptr);

  auto outer = Create("A", "Outer");

  ASSERT_NE(outer, nullptr);
  int depth = 0;
  // Walks down the first children and counts the components, Outer included. The innermost one has
  // no child, which ends the loop.
  for (GComponent* at = outer.get(); at != nullptr; ++depth) {
    at = at->numChildren() > 0 ? at->GetChildAt(0)->asCom() : nullptr;
  }
  EXPECT_EQ(depth, static_cast<int>(PackageDescription::kMaxNesting));
}

// An object outlives its package: its link to the package item is weak and expires, and Dispose
// has to work without it.
TEST_F(UIPackageTest, RemovedPackagesLeaveTheirObjectsSafe) {
  PackLogin();
  AddPackage("Login");
  auto main = Create("Login", "Main");
  UIPackage::RemoveAllPackages();
  EXPECT_EQ(UIPackage::GetByName("Login"), nullptr);
  EXPECT_TRUE(main->packageItem.expired());
  main->Dispose();
  EXPECT_TRUE(main->isDisposed());
}

}  // namespace
}  // namespace Loomkit
