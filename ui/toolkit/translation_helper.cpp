/*
 * Reads a string table with expat into a temporary Reading and swaps it in as the shared table
 * once the whole document has passed. Lookups then build keys from component and child names, and
 * fall back to the description's text where that makes sense.
 */
#include "ui/toolkit/translation_helper.h"

#include <expat.h>

#include <memory>
#include <string_view>

#include "ui/toolkit/package_descriptor.h"

namespace Loomkit {
namespace {

struct Reading {
  XML_Parser parser;
  std::map<std::string, std::string> strings;
  // The key of the <string> being read; nullopt outside one.
  std::optional<std::string> key;
  std::string text;
  int depth = 0;
  bool bad = false;

  // Aborts the parse for good, not as a pause that could be resumed; bad keeps the refusal on
  // record for LoadFromXML.
  void Fail() {
    bad = true;
    XML_StopParser(parser, XML_FALSE);
  }
};

void OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto& reading = *static_cast<Reading*>(data);
  ++reading.depth;
  const std::string_view element = name;
  if (reading.depth == 1) {
    if (element != "strings") reading.Fail();
    return;
  }
  // Anything nested inside a <string> arrives at depth 3 and is refused too.
  if (reading.depth != 2 || element != "string") {
    reading.Fail();
    return;
  }
  // The array holds name and value in turn and ends with null; attributes other than name are
  // ignored.
  for (const XML_Char** attribute = attributes; *attribute; attribute += 2) {
    if (std::string_view(attribute[0]) == "name") reading.key = attribute[1];
  }
  if (!reading.key) reading.Fail();
  reading.text.clear();
}

void OnEnd(void* data, const XML_Char* /*name*/) {
  auto& reading = *static_cast<Reading*>(data);
  if (reading.depth == 2 && reading.key) {
    // A repeated key keeps its last text. An empty element stores an empty text, which counts as
    // found and so hides the description's own.
    reading.strings[*reading.key] = reading.text;
    reading.key.reset();
  }
  --reading.depth;
}

void OnText(void* data, const XML_Char* text, int length) {
  auto& reading = *static_cast<Reading*>(data);
  // Expat may deliver one text in several pieces, hence the append; whitespace between elements
  // has no key and is dropped.
  if (reading.key) reading.text.append(text, static_cast<std::size_t>(length));
}

}  // namespace

std::map<std::string, std::string>& TranslationHelper::strings() {
  static std::map<std::string, std::string> strings;
  return strings;
}

bool TranslationHelper::LoadFromXML(const std::string& xml) {
  const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
      XML_ParserCreate("UTF-8"), &XML_ParserFree);
  if (!parser) return false;
  // Tables arrive by hot update: no external entity is ever read.
  XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
  Reading reading{parser.get(), {}, std::nullopt, {}, 0, false};
  XML_SetUserData(parser.get(), &reading);
  XML_SetElementHandler(parser.get(), &OnStart, &OnEnd);
  XML_SetCharacterDataHandler(parser.get(), &OnText);
  // The input is passed as final, so a truncated or empty document fails here.
  const bool parsed =
      XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), XML_TRUE) == XML_STATUS_OK;
  if (!parsed || reading.bad) return false;
  strings() = std::move(reading.strings);
  return true;
}

std::optional<std::string> TranslationHelper::Get(const std::string& key) {
  auto found = strings().find(key);
  if (found == strings().end()) return std::nullopt;
  return found->second;
}

std::string TranslationHelper::TextKey(const ItemDescription& component, std::size_t index) {
  // Does not check the index; both callers do so first.
  return component.name + "-" + component.children[index].name;
}

std::string TranslationHelper::TranslateText(const ItemDescription& component, std::size_t index) {
  if (index >= component.children.size()) return {};
  return Get(TextKey(component, index)).value_or(component.children[index].text);
}

std::optional<std::string> TranslationHelper::TranslateSelectedText(
    const ItemDescription& component, std::size_t index) {
  if (index >= component.children.size()) return std::nullopt;
  // No fallback here: nullopt tells the caller that the table has no selected title.
  return Get(TextKey(component, index) + "-selected");
}

}  // namespace Loomkit
