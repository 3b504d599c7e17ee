// Text on a page: each byte's glyph from the font map's outline file,
// placed where the screen's layout puts it, so widths, line breaks and the
// pen's move are the screen's. The text is kept with its glyphs, so it can
// be searched and copied from the PDF. Bold thickens the plain outline,
// italic leans it, outline and shadow are drawn as the glyphs' stroked outlines,
// underline is a line one point thick on the second row under the baseline.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/text/FontMap.h"
#include "platform/graphics/text/MacRomanGlyphs.h"
#include "platform/graphics/text/PortTextStyle.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/print/PageDrawing.h"
#include "platform/print/PdfFonts.h"

namespace print_detail {
namespace {

int16_t Clamp16(int32_t v) { return int16_t(std::clamp<int32_t>(v, -32767, 32767)); }

void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// The source for the glyphs in the port's text mode; the box colour is set
// for the copy modes, which paint the character box first.
struct TextInk {
  bool box = false;
  RGBColor boxColor;
  RGBColor color;
  bool invert = false;  // xor modes
};

TextInk InkFor(const GrafPort* port) {
  TextInk ink;
  const RGBColor fore = PortForeRGB(port), back = PortBackRGB(port);
  int16_t mode = port->txMode;
  if (mode >= patCopy && mode <= notPatBic) mode = int16_t(mode - patCopy);
  switch (mode) {
    case srcCopy: ink = TextInk{true, back, fore, false}; break;
    case notSrcCopy: ink = TextInk{true, fore, back, false}; break;
    case srcXor:
    case notSrcXor:
    case hilite: ink.invert = true; break;
    case srcBic:
    case notSrcBic: ink.color = back; break;
    default: ink.color = fore; break;  // or modes, greyish text and the arithmetic modes
  }
  return ink;
}

void SetSource(cairo_t* cr, const RGBColor& c) {
  cairo_set_source_rgb(cr, c.red / 65535.0, c.green / 65535.0, c.blue / 65535.0);
}

void DrawRun(const Page& page, const TextStyle& st, const uint8_t* text, int32_t count,
             const std::vector<int32_t>& offsets, int32_t penH, int32_t penV) {
  cairo_t* cr = page.cr;
  const TextInk ink = InkFor(page.port);
  const int32_t advance = offsets[size_t(count)];
  if (ink.box) {
    const TextMetrics m = MeasureStyleMetrics(st);
    AddRect(cr, penH, penV - m.ascent, penH + advance, penV + m.descent);
    SetSource(cr, ink.boxColor);
    cairo_fill(cr);
  }
  if (ink.invert) {
    cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
    cairo_set_source_rgb(cr, 1, 1, 1);
  } else {
    SetSource(cr, ink.color);
  }

  const PdfFont font = GetPdfFont(st.font, st.face);
  std::vector<cairo_glyph_t> glyphs;
  std::vector<cairo_text_cluster_t> clusters;
  std::string utf8;
  for (int32_t i = 0; i < count; ++i) {
    unsigned long index = 0;
    if (!PdfGlyphIndex(font, text[i], &index)) continue;
    const size_t before = utf8.size();
    AppendUtf8(utf8, MacRomanGlyphCode(text[i]));
    glyphs.push_back(cairo_glyph_t{index, double(penH + offsets[size_t(i)]), double(penV)});
    clusters.push_back(cairo_text_cluster_t{int(utf8.size() - before), 1});
  }
  if (!glyphs.empty()) {
    const int size = std::clamp<int>(st.size > 0 ? st.size : kDefaultFontSize, 1, 512);
    cairo_set_font_face(cr, font.face);
    // Italic leans the upright outline by a fifth of its height.
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, size, 0, (st.face & kFaceItalic) ? -0.2 * size : 0, size, 0, 0);
    cairo_set_font_matrix(cr, &matrix);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    if (st.face & (kFaceOutline | kFaceShadow)) {
      // The ring starts at the pen, one point right of the plain glyph.
      cairo_set_line_width(cr, 1);
      for (double shift : {0.0, 1.0}) {
        if (shift > 0 && !(st.face & kFaceShadow)) break;
        std::vector<cairo_glyph_t> moved = glyphs;
        for (cairo_glyph_t& g : moved) {
          g.x += 1 + shift;
          g.y += shift;
        }
        cairo_new_path(cr);
        cairo_glyph_path(cr, moved.data(), int(moved.size()));
        cairo_stroke(cr);
      }
    } else {
      cairo_show_text_glyphs(cr, utf8.data(), int(utf8.size()), glyphs.data(), int(glyphs.size()),
                             clusters.data(), int(clusters.size()), cairo_text_cluster_flags_t(0));
    }
  }
  if ((st.face & kFaceUnderline) && advance > 0) {
    cairo_new_path(cr);
    AddRect(cr, penH, penV + 1, penH + advance, penV + 2);
    cairo_fill(cr);
  }
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

}  // namespace

void PageText(int16_t byteCount, const void* textBuf, Point numer, Point denom) {
  Page* page = CurrentPage();
  if (!page) {
    StdText(byteCount, textBuf, numer, denom);
    return;
  }
  if (!textBuf || byteCount <= 0) return;
  GrafPtr port = page->port;
  const TextStyle st = PortTextStyle(port, numer, denom);
  const auto* text = static_cast<const uint8_t*>(textBuf);
  std::vector<int32_t> offsets;
  MeasureRunOffsets(st, text, byteCount, offsets);
  const int32_t penH = port->pnLoc.h, penV = port->pnLoc.v;
  if (BeginDraw(*page)) {
    DrawRun(*page, st, text, byteCount, offsets, penH, penV);
    EndDraw(*page);
  }
  port->pnLoc.h = Clamp16(penH + offsets[size_t(byteCount)]);
}

}  // namespace print_detail
