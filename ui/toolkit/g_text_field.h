/*
 * Wraps a TextField as a toolkit object, passing text, colour and font settings straight through
 * to it, so the object keeps no copy of its own.
 */
#pragma once

#include <memory>
#include <string>

#include "ui/toolkit/g_object.h"

namespace Loomkit {

// Text: a TextField display object whose lines break at line feeds.
class GTextField : public GObject {
 public:
  GTextField() { SetDisplayObject(std::make_shared<TextField>()); }

  // The cast holds because the constructor installs a TextField; installing another kind of
  // display object would break the accessors below.
  TextField* textField() const { return static_cast<TextField*>(displayObject()); }
  std::string text() const override { return textField()->text(); }
  void SetText(const std::string& text) override { textField()->SetText(text); }
  engine::Color color() const { return textField()->color; }
  void SetColor(engine::Color color) { textField()->color = color; }
  const std::string& font() const { return textField()->font; }
  void SetFont(const std::string& font) { textField()->font = font; }
  int fontSize() const { return textField()->fontSize; }
  void SetFontSize(int size) { textField()->fontSize = size; }
};

}  // namespace Loomkit
