/*
 * Turns the bytes of a UI package into a PackageDescription and back. Read runs a bounds-checked
 * cursor over the bytes, builds the items and their children in file order, then checks the
 * references between them once all items are known. Any failure throws Rejected, which Read turns
 * into an empty result and a reason. Write emits the same fields in the same order, so the two
 * sides must change together, along with the version and the smallest sizes that counts are
 * checked against.
 */
#include "ui/toolkit/package_descriptor.h"

#include <cstring>
#include <map>
#include <set>
#include <stdexcept>

namespace Loomkit {
namespace {

// The fewest bytes an item or a child can take: what a count is checked against before any
// element is read, so a forged count cannot make the reader reserve or loop past the bytes.
constexpr std::size_t kSmallestItem = 1 + 3 * 4 + 2 * 4;
// Comes to 62 bytes, with each string counted as its bare length field. The 17 extra bytes of a
// list are left out, because the minimum must hold for every kind of child.
constexpr std::size_t kSmallestChild = 1 + 4 + 10 * 4 + 1 + 4 + 4 + 4 + 4;

// Deeper nesting than any real screen; the bound also keeps the cycle search's recursion short.
constexpr std::size_t kMaxNesting = PackageDescription::kMaxNesting;

// Carries the reason for a refusal up to Read, which catches this type alone; other exceptions,
// such as a failed allocation, pass through to the caller.
struct Rejected : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Keeps at_ no greater than the size of the bytes, so left() cannot wrap around. Each read calls
// Need before it touches the bytes or moves on. The bytes are only viewed, so they must outlive
// the reader.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t left() const { return bytes_.size() - at_; }

  std::uint8_t U8() {
    Need(1);
    return bytes_[at_++];
  }
  std::uint32_t U32() {
    Need(4);
    std::uint32_t value = 0;
    // Starts at the highest byte, as the lowest is stored first: 01 02 00 00 gives 0x201, which is
    // 513. Building it by shifts makes the result independent of the machine's byte order.
    for (int i = 3; i >= 0; --i) value = value << 8 | bytes_[at_ + static_cast<std::size_t>(i)];
    at_ += 4;
    return value;
  }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  float F32() {
    const std::uint32_t raw = U32();
    float value;
    // Copies the bits instead of converting the number, so 0x3F800000 becomes 1.0 and not a value
    // near a billion.
    std::memcpy(&value, &raw, sizeof value);
    return value;
  }
  std::string String() {
    const std::uint32_t length = U32();
    // Checked before the string is built, so a huge length is refused without allocating anything.
    Need(length);
    std::string text(reinterpret_cast<const char*>(bytes_.data() + at_), length);
    at_ += length;
    return text;
  }
  std::uint32_t Count(std::size_t smallestElement, const char* what) {
    const std::uint32_t count = U32();
    // Divides instead of multiplying, which could overflow for a large count. With 100 bytes left
    // and a smallest element of 21, up to 4 elements pass and 5 are refused.
    if (count > left() / smallestElement) throw Rejected(std::string(what) + " count past the end");
    return count;
  }

 private:
  void Need(std::size_t count) const {
    // Compares with what is left instead of adding to at_, as the sum could wrap around.
    if (count > left()) throw Rejected("truncated");
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

class Writer {
 public:
  void U8(std::uint8_t value) { bytes.push_back(value); }
  void U32(std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  // The cast keeps the bit pattern, so -1 is written as four 0xFF bytes and Reader::I32 turns them
  // back into -1.
  void I32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }
  void F32(float value) {
    std::uint32_t raw;
    std::memcpy(&raw, &value, sizeof raw);
    U32(raw);
  }
  void String(const std::string& text) {
    U32(static_cast<std::uint32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
  }

  std::vector<std::uint8_t> bytes;
};

ChildDescription ReadChild(Reader& in) {
  ChildDescription child;
  const std::uint8_t kind = in.U8();
  // Checked before the cast, so no value outside the enum gets into a description. It relies on
  // List staying the last enumerator and on the values having no gaps.
  if (kind > static_cast<std::uint8_t>(ChildKind::List)) throw Rejected("unknown child kind");
  child.kind = static_cast<ChildKind>(kind);
  child.name = in.String();
  // The order of this list is the order in the file; WriteChild has to name the same ten fields in
  // the same sequence.
  for (float* value :
       {&child.x, &child.y, &child.width, &child.height, &child.scaleX, &child.scaleY,
        &child.rotation, &child.alpha, &child.pivotX, &child.pivotY}) {
    *value = in.F32();
  }
  child.flags = in.U8();
  child.source = in.String();
  child.text = in.String();
  child.color = in.U32();
  child.group = in.String();
  // Only lists carry these five fields; for other kinds the next byte already belongs to the next
  // child or item, and the defaults stay.
  if (child.kind == ChildKind::List) {
    const std::uint8_t layout = in.U8();
    if (layout > static_cast<std::uint8_t>(ListLayout::FlowVertical)) {
      throw Rejected("unknown list layout");
    }
    child.layout = static_cast<ListLayout>(layout);
    child.lineGap = in.I32();
    child.columnGap = in.I32();
    child.lineCount = in.I32();
    child.columnCount = in.I32();
  }
  return child;
}

ItemDescription ReadItem(Reader& in) {
  ItemDescription item;
  const std::uint8_t kind = in.U8();
  if (kind > static_cast<std::uint8_t>(ItemKind::Sound)) throw Rejected("unknown item kind");
  item.kind = static_cast<ItemKind>(kind);
  item.id = in.String();
  item.name = in.String();
  item.file = in.String();
  item.width = in.I32();
  item.height = in.I32();
  // Atlas and Sound items end after the height, so neither branch reads anything for them.
  if (item.kind == ItemKind::Image) {
    item.atlasId = in.String();
    item.atlasX = in.I32();
    item.atlasY = in.I32();
  } else if (item.kind == ItemKind::Component) {
    item.compType = in.U8();
    item.flags = in.U8();
    item.marginLeft = in.I32();
    item.marginTop = in.I32();
    item.marginRight = in.I32();
    item.marginBottom = in.I32();
    item.userData = in.String();
    const std::uint32_t count = in.Count(kSmallestChild, "child");
    // Count has already limited this number by the bytes left, which keeps the reservation in
    // proportion to the input.
    item.children.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) item.children.push_back(ReadChild(in));
  }
  return item;
}

// The item of this package a child's source names, by id or by this package's url; null for an
// item of another package (found, or not, when the object is made).
const ItemDescription* LocalItem(const PackageDescription& package,
                                 const std::map<std::string, const ItemDescription*>& byId,
                                 const std::map<std::string, const ItemDescription*>& byName,
                                 const std::string& source) {
  if (auto found = byId.find(source); found != byId.end()) return found->second;
  const std::string ownPrefix = PackageDescription::kUrlPrefix + package.name + "/";
  if (source.rfind(ownPrefix, 0) != 0) return nullptr;
  auto found = byName.find(source.substr(ownPrefix.size()));
  return found == byName.end() ? nullptr : found->second;
}

// Needs the complete item list, since an item may refer to one that comes later. The maps hold
// pointers into package.items, so that vector must not change while this runs.
void CheckReferences(const PackageDescription& package) {
  std::map<std::string, const ItemDescription*> byId, byName;
  for (const ItemDescription& item : package.items) {
    if (!byId.emplace(item.id, &item).second) throw Rejected("duplicate item id " + item.id);
    // Names may repeat, unlike ids: emplace keeps the first item with a name, and that is the one
    // a url finds.
    byName.emplace(item.name, &item);
  }
  for (const ItemDescription& item : package.items) {
    if (item.kind != ItemKind::Image) continue;
    auto atlas = byId.find(item.atlasId);
    if (atlas == byId.end() || atlas->second->kind != ItemKind::Atlas) {
      throw Rejected("image " + item.id + " names no atlas");
    }
  }
  // Components in this package made from each component, for the cycle search.
  std::map<const ItemDescription*, std::vector<const ItemDescription*>> contains;
  for (const ItemDescription& item : package.items) {
    for (const ChildDescription& child : item.children) {
      const ItemDescription* named = LocalItem(package, byId, byName, child.source);
      const bool wantsImage = child.kind == ChildKind::Image;
      const bool wantsComponent = child.kind == ChildKind::Component;
      // Other kinds, loaders and lists among them, may carry any source; it is not checked here.
      if (!wantsImage && !wantsComponent) continue;
      const bool foreign = child.source.rfind(PackageDescription::kUrlPrefix, 0) == 0 && !named;
      if (foreign) continue;
      const ItemKind wanted = wantsImage ? ItemKind::Image : ItemKind::Component;
      if (!named || named->kind != wanted) {
        throw Rejected("child " + child.name + " of " + item.id + " names no such item");
      }
      if (wantsComponent) contains[&item].push_back(named);
    }
  }
  // Depth-first: a component met again while still on the path contains itself.
  std::set<const ItemDescription*> done, onPath;
  // A lambda cannot name itself, so it is handed in as `self`. With A holding B and B holding A,
  // the path grows to A, B and the second insert of A fails. `done` keeps a component shared by
  // several parents from being searched again, and erasing from onPath lets it appear under each
  // of them without counting as a cycle.
  auto visit = [&](auto& self, const ItemDescription* item) -> void {
    if (done.contains(item)) return;
    if (!onPath.insert(item).second) throw Rejected("component " + item->id + " contains itself");
    if (onPath.size() > kMaxNesting) throw Rejected("components nested too deep");
    // For a component without inner components, operator[] adds an empty entry while the loop
    // below walks the same map. That works because inserting into a std::map leaves iterators and
    // references valid; an unordered_map would not promise it for iterators.
    for (const ItemDescription* inner : contains[item]) self(self, inner);
    onPath.erase(item);
    done.insert(item);
  };
  for (const auto& [item, inner] : contains) visit(visit, item);
}

// The mirror of ReadChild: a field added, dropped or moved here needs the same change there.
void WriteChild(Writer& out, const ChildDescription& child) {
  out.U8(static_cast<std::uint8_t>(child.kind));
  out.String(child.name);
  for (float value : {child.x, child.y, child.width, child.height, child.scaleX, child.scaleY,
                      child.rotation, child.alpha, child.pivotX, child.pivotY}) {
    out.F32(value);
  }
  out.U8(child.flags);
  out.String(child.source);
  out.String(child.text);
  out.U32(child.color);
  out.String(child.group);
  if (child.kind != ChildKind::List) return;
  out.U8(static_cast<std::uint8_t>(child.layout));
  out.I32(child.lineGap);
  out.I32(child.columnGap);
  out.I32(child.lineCount);
  out.I32(child.columnCount);
}

}  // namespace

std::optional<PackageDescription> PackageDescription::Read(std::span<const std::uint8_t> bytes,
                                                           std::string* error) {
  try {
    Reader in(bytes);
    // Compares byte by byte, as kMagic has no terminating zero. Input that ends early is reported
    // as truncated, not as wrong magic.
    for (char expected : kMagic) {
      if (in.U8() != static_cast<std::uint8_t>(expected)) throw Rejected("wrong magic");
    }
    if (in.U32() != kVersion) throw Rejected("unsupported version");
    PackageDescription package;
    package.id = in.String();
    package.name = in.String();
    const std::uint32_t count = in.Count(kSmallestItem, "item");
    package.items.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) package.items.push_back(ReadItem(in));
    // Leftover bytes mean the counts and the data disagree, so the whole description is refused.
    if (in.left() != 0) throw Rejected("bytes after the last item");
    CheckReferences(package);
    return package;
  } catch (const Rejected& rejected) {
    // `error` is written on failure only; after a success it keeps whatever the caller had in it.
    if (error) *error = rejected.what();
    return std::nullopt;
  }
}

// Writes the fields as they stand; references are checked when the result is read.
std::vector<std::uint8_t> PackageDescription::Write() const {
  Writer out;
  for (char c : kMagic) out.U8(static_cast<std::uint8_t>(c));
  out.U32(kVersion);
  out.String(id);
  out.String(name);
  out.U32(static_cast<std::uint32_t>(items.size()));
  for (const ItemDescription& item : items) {
    out.U8(static_cast<std::uint8_t>(item.kind));
    out.String(item.id);
    out.String(item.name);
    out.String(item.file);
    out.I32(item.width);
    out.I32(item.height);
    if (item.kind == ItemKind::Image) {
      out.String(item.atlasId);
      out.I32(item.atlasX);
      out.I32(item.atlasY);
    } else if (item.kind == ItemKind::Component) {
      out.U8(item.compType);
      out.U8(item.flags);
      out.I32(item.marginLeft);
      out.I32(item.marginTop);
      out.I32(item.marginRight);
      out.I32(item.marginBottom);
      out.String(item.userData);
      out.U32(static_cast<std::uint32_t>(item.children.size()));
      for (const ChildDescription& child : item.children) WriteChild(out, child);
    }
  }
  // A member of a local is not moved implicitly on return, so without std::move the whole buffer
  // would be copied.
  return std::move(out.bytes);
}

}  // namespace Loomkit
