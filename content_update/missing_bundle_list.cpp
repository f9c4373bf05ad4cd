#include "content_update/missing_bundle_list.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "content_update/integer_text.h"
#include "platform/engine/relative_path.h"

namespace Mox::Dravel {
namespace {

// Members by name: an insertion-ordered object copies its members whenever it grows, which
// recurses as deep as a member's value nests.
using nlohmann::json;

constexpr const char* kListMember = "md5";
constexpr const char* kDigestMember = "md5";
constexpr const char* kSizeMember = "sizeB";
constexpr const char* kLevelMember = "downloadLevel";

// A value's text form: a string as it is, another scalar as JSON writes it. An array or object
// is never a digest or a number, so its kind stands for it: writing it out would recurse as
// deep as it nests.
std::string TextOf(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_structured()) return value.type_name();
  return value.dump();
}

template <class Int>
Int MemberAsInteger(const json& bundle, const char* member) {
  const auto found = bundle.find(member);
  if (found == bundle.end()) return 0;
  return ParseInteger<Int>(TextOf(*found)).value_or(0);
}

}  // namespace

MissingBundleList ReadMissingBundleList(std::string_view text) {
  MissingBundleList list;
  const json document = json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.is_object()) return list;
  const auto bundles = document.find(kListMember);
  if (bundles == document.end() || !bundles->is_object()) return list;
  for (const auto& [path, bundle] : bundles->items()) {
    if (!bundle.is_object()) continue;
    if (!engine::IsSafeRelativePath(path)) {
      list.refusedPaths.push_back(path);
      continue;
    }
    ListedBundle listed;
    listed.path = path;
    if (const auto digest = bundle.find(kDigestMember); digest != bundle.end()) {
      listed.md5 = TextOf(*digest);
    }
    listed.sizeB = MemberAsInteger<std::int64_t>(bundle, kSizeMember);
    listed.downloadLevel = MemberAsInteger<std::int32_t>(bundle, kLevelMember);
    list.bundles.push_back(std::move(listed));
  }
  return list;
}

}  // namespace Mox::Dravel
