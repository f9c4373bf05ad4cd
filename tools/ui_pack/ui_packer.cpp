/*
 * Turns a UI package folder, described by a JSON file, into a binary package description, atlas
 * pages and sound files under a content folder. Pack parses the JSON and hands it to a Builder,
 * which loads the images, gives out ids, describes the components and then draws the atlases. The
 * finished description is read back as a check before the first file is written. Helpers report
 * bad input by throwing Failed, which Pack turns into the result's error text.
 */
#include "tools/ui_pack/ui_packer.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "platform/engine/texture.h"
#include "ui/toolkit/package_descriptor.h"

namespace uipack {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Loomkit::ChildDescription;
using Loomkit::ChildKind;
using Loomkit::ItemDescription;
using Loomkit::ItemKind;
using Loomkit::PackageDescription;

// A problem with the package that the user can act on. Having its own type lets Pack catch these,
// and JSON errors, without hiding unrelated exceptions.
struct Failed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::vector<std::uint8_t> ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw Failed("cannot read " + file.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the parent folders first, since keys contain subfolders. A file that could not be opened
// also ends in the check below, because writing to it leaves the stream in a failed state.
void WriteBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) throw Failed("cannot write " + file.string());
}

// A source-relative file name from the description: it must stay inside the package folder.
fs::path SourceFile(const fs::path& folder, const std::string& name, const char* what) {
  const fs::path relative(name);
  const bool inside = !name.empty() && relative.is_relative() &&
                      std::none_of(relative.begin(), relative.end(),
                                   [](const fs::path& part) { return part == ".."; });
  if (!inside) throw Failed(std::string(what) + " \"" + name + "\" is not a file of the package");
  const fs::path file = folder / relative;
  if (!fs::is_regular_file(file)) throw Failed(std::string(what) + " \"" + name + "\" is missing");
  return file;
}

// A decoded picture with its place in the atlas. The page and position mean nothing until
// PlaceOnPages has set them.
struct SourceImage {
  std::string name;
  engine::DecodedImage pixels;
  int page = 0, x = 0, y = 0;
};

// Shelf packing, tallest first: rows left to right, a new page when one is full.
int PlaceOnPages(std::vector<SourceImage*>& images) {
  // With the tallest first, the first image of a row sets the row's height and little space is
  // lost below the others. The sort is stable, so images of equal height keep the order of the
  // description and the layout is repeatable.
  std::stable_sort(images.begin(), images.end(), [](const SourceImage* a, const SourceImage* b) {
    return a->pixels.height > b->pixels.height;
  });
  constexpr int size = UIPacker::kAtlasPageSize, padding = UIPacker::kAtlasPadding;
  int page = 0, x = 0, y = 0, rowHeight = 0;
  for (SourceImage* image : images) {
    const int width = image->pixels.width, height = image->pixels.height;
    // Anything that passes this fits on an empty page, so after a new row or page is started
    // below, the image needs no second test.
    if (width > size || height > size) {
      throw Failed("image " + image->name + " is larger than an atlas page");
    }
    // The row test has to come before the page test: starting a row moves y down, and it is the
    // new y that decides whether the page is full.
    if (x + width > size) {
      x = 0;
      y += rowHeight + padding;
      rowHeight = 0;
    }
    if (y + height > size) {
      ++page;
      x = y = rowHeight = 0;
    }
    image->page = page;
    image->x = x;
    image->y = y;
    // Padding goes between neighbours but not at the page edge. An image 100 wide placed at x 0
    // puts the next one at 100 + kAtlasPadding.
    x += width + padding;
    rowHeight = std::max(rowHeight, height);
  }
  // Pages count from 0, so the last index plus one is their number. Without images there are none,
  // and no atlas is made.
  return images.empty() ? 0 : page + 1;
}

// Draws one page at the smallest size that holds its images, not at the full page size. Uncovered
// pixels, padding included, stay transparent because the canvas starts as zeros.
std::vector<std::uint8_t> DrawPage(const std::vector<SourceImage*>& images, int page) {
  int width = 1, height = 1;
  for (const SourceImage* image : images) {
    if (image->page != page) continue;
    width = std::max(width, image->x + image->pixels.width);
    height = std::max(height, image->y + image->pixels.height);
  }
  engine::DecodedImage canvas{
      width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4, 0), {}};
  for (const SourceImage* image : images) {
    if (image->page != page) continue;
    const std::size_t rowBytes = std::size_t(image->pixels.width) * 4;
    // Copies row by row, since image and canvas differ in width. At 4 bytes a pixel, row 1 of an
    // image 3 wide at x 10, y 5 on a canvas 20 wide is 12 bytes going to offset ((5 + 1) * 20 +
    // 10) * 4 = 520.
    for (int row = 0; row < image->pixels.height; ++row) {
      const auto from = image->pixels.pixels.begin() + std::ptrdiff_t(row * rowBytes);
      std::copy(from, from + std::ptrdiff_t(rowBytes),
                canvas.pixels.begin() +
                    std::ptrdiff_t((std::size_t(image->y + row) * width + image->x) * 4));
    }
  }
  return engine::Texture2D("atlas", std::move(canvas)).EncodeToPNG();
}

// Gives the colour as 0xRRGGBBAA, opaque white when none is described. "#1E90FF" has no alpha, so
// it is shifted up and filled to 0x1E90FFFF; "#1E90FF80" becomes 0x1E90FF80 as it stands.
std::uint32_t ColorOf(const Json& child) {
  const std::string text = child.value("color", "#FFFFFFFF");
  // Checked before the conversion because std::stoul accepts trailing rubbish, and throws types
  // that Pack does not catch when it finds no number.
  const bool shaped = (text.size() == 7 || text.size() == 9) && text[0] == '#' &&
                      text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
  if (!shaped) throw Failed("colour \"" + text + "\" is not #RRGGBB or #RRGGBBAA");
  const std::uint32_t value = static_cast<std::uint32_t>(std::stoul(text.substr(1), nullptr, 16));
  return text.size() == 7 ? value << 8 | 0xFF : value;
}

Loomkit::ListLayout LayoutOf(const std::string& name) {
  static const std::map<std::string, Loomkit::ListLayout> layouts{
      {"column", Loomkit::ListLayout::SingleColumn},
      {"row", Loomkit::ListLayout::SingleRow},
      {"flowHorizontal", Loomkit::ListLayout::FlowHorizontal},
      {"flowVertical", Loomkit::ListLayout::FlowVertical}};
  auto found = layouts.find(name);
  if (found == layouts.end()) throw Failed("unknown list layout \"" + name + "\"");
  return found->second;
}

ChildKind KindOf(const std::string& name) {
  static const std::map<std::string, ChildKind> kinds{{"image", ChildKind::Image},
                                                      {"text", ChildKind::Text},
                                                      {"graph", ChildKind::Graph},
                                                      {"group", ChildKind::Group},
                                                      {"component", ChildKind::Component},
                                                      {"loader", ChildKind::Loader},
                                                      {"list", ChildKind::List}};
  auto found = kinds.find(name);
  if (found == kinds.end()) throw Failed("unknown child kind \"" + name + "\"");
  return found->second;
}

std::uint8_t CompTypeOf(const std::string& name) {
  if (name == "component") return 0;
  if (name == "button") return 1;
  throw Failed("unknown component type \"" + name + "\"");
}

// Collects one package in memory and writes nothing itself. Build is meant to run once, as it
// moves the description out; pages() and sounds() are filled by it and must be read afterwards,
// while the Builder is alive.
class Builder {
 public:
  Builder(fs::path folder, std::string name) : folder_(std::move(folder)), name_(std::move(name)) {}

  // The order matters: images must be decoded before components, because a child may take its
  // picture's id and size. Ids are numbered in the same order, so two images, a sound and a
  // component get i0, i1, i2 and i3. Reordering the description therefore changes the ids.
  PackageDescription Build(const Json& source) {
    package_.name = name_;
    package_.id = source.value("id", name_);
    for (const Json& file : source.value("images", Json::array()))
      AddImage(file.get<std::string>());
    for (const Json& file : source.value("sounds", Json::array()))
      AddSound(file.get<std::string>());
    const Json components = source.value("components", Json::array());
    // Ids first: children may name components described after them.
    for (const Json& component : components) {
      const std::string name = component.at("name").get<std::string>();
      Claim(name);
      componentIds_[name] = NextId();
    }
    for (const Json& component : components) AddComponent(component);
    PlaceAtlases();
    // Moves the member out instead of copying it; package_ must not be used after this.
    return std::move(package_);
  }

  const std::vector<std::vector<std::uint8_t>>& pages() const { return pages_; }
  const std::vector<std::pair<std::string, fs::path>>& sounds() const { return sounds_; }

 private:
  std::string NextId() {
    std::string id = "i";
    return id.append(std::to_string(nextId_++));
  }

  // Images, sounds and components share one set of names. Images and sounds are named by their
  // file without folder or extension, so a/bg.png clashes with b/bg.png, and with a sound called
  // bg.ogg.
  void Claim(const std::string& name) {
    if (!names_.insert(name).second) throw Failed("duplicate item name \"" + name + "\"");
  }

  void AddImage(const std::string& file) {
    const fs::path path = SourceFile(folder_, file, "image");
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    SourceImage image{path.stem().string(), engine::Texture2D::Decode(bytes)};
    // Decoding reports failure in the result and does not throw, so it has to be checked before
    // the size or pixels are used.
    if (!image.pixels.ok()) throw Failed("image " + file + ": " + image.pixels.error);
    Claim(image.name);
    imageIds_[image.name] = NextId();
    images_.push_back(std::move(image));
  }

  void AddSound(const std::string& file) {
    const fs::path path = SourceFile(folder_, file, "sound");
    const std::string name = path.stem().string();
    Claim(name);
    ItemDescription sound;
    sound.kind = ItemKind::Sound;
    sound.id = NextId();
    sound.name = name;
    sound.file = path.filename().string();
    package_.items.push_back(sound);
    sounds_.emplace_back(name_ + "_" + sound.file, path);
  }

  // A child's source: a "ui://" url as it stands, else a name of this package.
  std::string LocalSource(const std::map<std::string, std::string>& ids, const std::string& name,
                          const char* what) const {
    // The rfind from position 0 tests for a prefix. A url may point into another package, so it is
    // not looked up here.
    if (name.rfind(PackageDescription::kUrlPrefix, 0) == 0) return name;
    auto found = ids.find(name);
    if (found == ids.end()) throw Failed(std::string(what) + " \"" + name + "\" is not described");
    return found->second;
  }

  // Describes one component and its children. The name must be present, or the JSON library throws
  // and Pack reports it; other fields fall back to defaults. The id was already given out in
  // Build.
  void AddComponent(const Json& source) {
    ItemDescription component;
    component.kind = ItemKind::Component;
    component.name = source.at("name").get<std::string>();
    component.id = componentIds_.at(component.name);
    component.width = source.value("width", 0);
    component.height = source.value("height", 0);
    component.compType = CompTypeOf(source.value("type", "component"));
    component.flags = 0;
    if (source.value("clip", false)) component.flags |= Loomkit::ComponentFlags::Clip;
    if (source.value("scroll", false)) component.flags |= Loomkit::ComponentFlags::Scroll;
    // Opaque is on unless the description turns it off, the reverse of clip and scroll.
    if (source.value("opaque", true)) component.flags |= Loomkit::ComponentFlags::Opaque;
    // Four numbers in the order left, top, right, bottom: [1, 2, 3, 4] gives a top margin of 2. A
    // list of another length is refused before it is indexed.
    const std::vector<int> margin = source.value("margin", std::vector<int>{0, 0, 0, 0});
    if (margin.size() != 4) throw Failed("margin of " + component.name + " is not 4 numbers");
    component.marginLeft = margin[0];
    component.marginTop = margin[1];
    component.marginRight = margin[2];
    component.marginBottom = margin[3];
    component.userData = source.value("userData", "");
    // Child names need to be unique within their own component; two components may both have a
    // "title".
    std::set<std::string> childNames;
    for (const Json& child : source.value("children", Json::array())) {
      component.children.push_back(AddChild(child));
      if (!childNames.insert(component.children.back().name).second) {
        throw Failed("duplicate child name \"" + component.children.back().name + "\" in " +
                     component.name);
      }
    }
    package_.items.push_back(std::move(component));
  }

  // Reads the fields common to all kinds, then those of the child's own kind. Kind and name are
  // required. Scale and alpha default to 1 and the child is visible and touchable, so a short
  // description still gives something that shows.
  ChildDescription AddChild(const Json& source) {
    ChildDescription child;
    child.kind = KindOf(source.at("kind").get<std::string>());
    child.name = source.at("name").get<std::string>();
    child.x = source.value("x", 0.0f);
    child.y = source.value("y", 0.0f);
    child.width = source.value("width", 0.0f);
    child.height = source.value("height", 0.0f);
    child.scaleX = source.value("scaleX", 1.0f);
    child.scaleY = source.value("scaleY", 1.0f);
    child.rotation = source.value("rotation", 0.0f);
    child.alpha = source.value("alpha", 1.0f);
    child.pivotX = source.value("pivotX", 0.0f);
    child.pivotY = source.value("pivotY", 0.0f);
    child.flags = 0;
    if (source.value("visible", true)) child.flags |= Loomkit::ChildFlags::Visible;
    if (source.value("touchable", true)) child.flags |= Loomkit::ChildFlags::Touchable;
    child.text = source.value("text", "");
    child.color = ColorOf(source);
    child.group = source.value("group", "");
    switch (child.kind) {
      case ChildKind::Image: {
        const std::string image = source.at("image").get<std::string>();
        child.source = LocalSource(imageIds_, image, "image");
        SizeFromImage(child, image);
        break;
      }
      case ChildKind::Component:
        child.source =
            LocalSource(componentIds_, source.at("component").get<std::string>(), "component");
        break;
      // A loader's url and a list's item are kept as written and may be empty, unlike the image
      // and component names above, which must be found.
      case ChildKind::Loader:
        child.source = source.value("url", "");
        break;
      case ChildKind::List:
        child.source = source.value("item", "");
        child.layout = LayoutOf(source.value("layout", "column"));
        child.lineGap = source.value("lineGap", 0);
        child.columnGap = source.value("columnGap", 0);
        child.lineCount = source.value("lineCount", 0);
        child.columnCount = source.value("columnCount", 0);
        break;
      default:
        break;
    }
    return child;
  }

  // An image shown without a size takes its picture's.
  void SizeFromImage(ChildDescription& child, const std::string& image) const {
    // Giving either dimension turns this off. With neither given, a 64 by 32 picture makes the
    // child 64 by 32.
    if (child.width != 0 || child.height != 0) return;
    for (const SourceImage& source : images_) {
      if (source.name != image) continue;
      child.width = static_cast<float>(source.pixels.width);
      child.height = static_cast<float>(source.pixels.height);
    }
  }

  // Places and draws the images, then adds the atlas and image items. It runs last in Build, so
  // these items follow the sounds and components.
  void PlaceAtlases() {
    std::vector<SourceImage*> placed;
    // The pointers lead into images_, which must not grow from here on. Sorting moves the
    // pointers, so images_ itself stays in the order of the description, and the placement is
    // written back into it.
    for (SourceImage& image : images_) placed.push_back(&image);
    const int pageCount = PlaceOnPages(placed);
    for (int page = 0; page < pageCount; ++page) {
      ItemDescription atlas;
      atlas.kind = ItemKind::Atlas;
      // Made from the page number, the same way as atlasId below, which is how an image finds its
      // page. These ids cannot clash with those of NextId, which are "i" and a number.
      atlas.id = "atlas" + std::to_string(page);
      atlas.name = atlas.id;
      atlas.file = atlas.id + ".png";
      pages_.push_back(DrawPage(placed, page));
      package_.items.push_back(std::move(atlas));
    }
    for (const SourceImage& image : images_) {
      ItemDescription item;
      item.kind = ItemKind::Image;
      item.id = imageIds_.at(image.name);
      item.name = image.name;
      item.width = image.pixels.width;
      item.height = image.pixels.height;
      item.atlasId = "atlas" + std::to_string(image.page);
      item.atlasX = image.x;
      item.atlasY = image.y;
      package_.items.push_back(std::move(item));
    }
  }

  fs::path folder_;
  std::string name_;
  PackageDescription package_;
  // Names already taken by an image, sound or component.
  std::set<std::string> names_;
  // Item name to id. Images and components are kept apart, so an image child cannot name a
  // component by mistake.
  std::map<std::string, std::string> imageIds_, componentIds_;
  std::vector<SourceImage> images_;
  std::vector<std::vector<std::uint8_t>> pages_;
  std::vector<std::pair<std::string, fs::path>> sounds_;
  int nextId_ = 0;
};

}  // namespace

UIPacker::Result UIPacker::Pack(const fs::path& packageFolder, const fs::path& content) {
  Result result;
  try {
    // The folder's own name becomes the package name and part of the output keys. A path ending in
    // a slash has an empty filename, so "ui/Login/" is refused while "ui/Login" gives "Login".
    const std::string name = packageFolder.filename().string();
    if (name.empty()) throw Failed("the package folder has no name");
    const fs::path descriptionFile = packageFolder / kDescriptionFile;
    const std::vector<std::uint8_t> text = ReadBytes(descriptionFile);
    // With exceptions switched off, bad JSON gives a discarded value, which is reported below
    // together with valid JSON that is not an object.
    const Json source = Json::parse(text.begin(), text.end(), nullptr, false);
    if (source.is_discarded() || !source.is_object()) {
      throw Failed(descriptionFile.string() + " is not a JSON object");
    }
    Builder builder(packageFolder, name);
    const PackageDescription package = builder.Build(source);
    const std::vector<std::uint8_t> bytes = package.Write();
    // The reader's own checks (a component containing itself, say) decide before anything is
    // written.
    std::string rejected;
    if (!PackageDescription::Read(bytes, &rejected)) throw Failed(rejected);
    const std::string folder = "LOOM/" + name + "/";
    // Holds all output in memory before the first write, so a sound that cannot be read fails the
    // pack while the content folder is still untouched.
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    files.emplace_back(folder + name + "_lmk.bytes", bytes);
    // The page number in the key follows the order of pages(), which is also the number in the
    // atlas item's id. For a package "Login", page 0 is LOOM/Login/Login_atlas0.png.
    for (std::size_t page = 0; page < builder.pages().size(); ++page) {
      files.emplace_back(folder + name + "_atlas" + std::to_string(page) + ".png",
                         builder.pages()[page]);
    }
    for (const auto& [key, file] : builder.sounds()) files.emplace_back(key, ReadBytes(file));
    for (const auto& [key, bytes] : files) {
      WriteBytes(content / key, bytes);
      result.keys.push_back(key);
    }
    // Sorted so that the list does not depend on the order of writing.
    std::sort(result.keys.begin(), result.keys.end());
  } catch (const Failed& failed) {
    result.error = failed.what();
  } catch (const nlohmann::json::exception& bad) {
    result.error = std::string("bad package description: ") + bad.what();
  }
  return result;
}

}  // namespace uipack
