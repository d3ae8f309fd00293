#pragma once
// The one text set-up of the drawing contexts and the toolkit: a pango
// context per thread with unhinted metrics and unrounded glyph positions, so
// a layout does not depend on the scale it is drawn at and a label and a
// canvas set the same text the same way.

#include <mutex>
#include <string>

#include <pango/pangocairo.h>

#include "platform/graphics/Text.h"

namespace cg {

// Cairo's FreeType faces and glyph caches are shared by every thread and race
// when two threads shape or draw text at once; all pango work holds this lock.
std::recursive_mutex& textMutex();
using TextLock = std::scoped_lock<std::recursive_mutex>;

// This thread's text context (pango contexts are not shared across threads).
PangoContext* textContext();

// A new description of the family at `size` points (free it with
// pango_font_description_free).
PangoFontDescription* fontDescription(const std::string& family, double size, bool bold);

// Foreground colour and alpha of [start, end) bytes of the layout's text.
void addColourAttributes(PangoAttrList* list, const Color& colour, guint start, guint end);

// Fills `layout` with the runs, laid out within `width` points (infinite:
// no breaking) and, when finite, `height` points for tail truncation.
void fillLayout(PangoLayout* layout, const std::vector<TextRun>& runs, const Paragraph& paragraph, double width,
                double height = kUnlimitedWidth);

// The layout's logical size in points.
Size layoutSize(PangoLayout* layout);

}  // namespace cg
