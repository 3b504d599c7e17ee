// FreeType faces of the font map handed to cairo. Each file and style has
// a FreeType face of its own, since cairo keeps its synthesis settings on
// the face it is given; glyphs are looked up in that same face.
#include "platform/print/PdfFonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <cairo-ft.h>
#include <cairo.h>

#include <cstdio>
#include <map>
#include <string>
#include <tuple>

#include "platform/graphics/text/FontMap.h"
#include "platform/graphics/text/MacRomanGlyphs.h"
#include "platform/graphics/text/TextLayout.h"

namespace {

cairo_user_data_key_t g_faceKey;

void DoneFace(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

cairo_font_face_t* MakeFace(const std::string& file, unsigned synth) {
  FT_Face ft = nullptr;
  const std::string path = std::string(kFontRoot) + file;
  if (!Library() || FT_New_Face(Library(), path.c_str(), 0, &ft) != 0) {
    std::fprintf(stderr, "printing: cannot read %s\n", path.c_str());
    return nullptr;
  }
  cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ft, FT_LOAD_NO_HINTING);
  if (cairo_font_face_set_user_data(face, &g_faceKey, ft, DoneFace) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(face);
    FT_Done_Face(ft);
    return nullptr;
  }
  if (synth) cairo_ft_font_face_set_synthesize(face, synth);
  return face;
}

}  // namespace

PdfFont GetPdfFont(int16_t fontNum, uint8_t face) {
  static std::map<std::tuple<std::string, unsigned>, cairo_font_face_t*> faces;
  // Leaning for italic is left to the text's font matrix, which the PDF
  // keeps; cairo's own oblique does not reach the embedded font.
  const unsigned synth = (face & kFaceBold) ? CAIRO_FT_SYNTHESIZE_BOLD : 0;
  for (const FontMapEntry* entry : {&FontMapLookup(fontNum), &FontMapLookup(kFontIDGeneva)}) {
    const auto key = std::make_tuple(std::string(entry->scalable), synth);
    auto it = faces.find(key);
    cairo_font_face_t* made = it != faces.end() ? it->second : (faces[key] = MakeFace(entry->scalable, synth));
    if (made) return PdfFont{made, entry->byteEncoded};
  }
  return PdfFont{};
}

bool PdfGlyphIndex(const PdfFont& font, uint8_t ch, unsigned long* index) {
  if (!font.face) return false;
  const uint32_t code = font.byteEncoded ? ch : MacRomanGlyphCode(ch);
  if (code == 0 || (font.byteEncoded && ch < 0x20)) return false;
  auto* ft = static_cast<FT_Face>(cairo_font_face_get_user_data(font.face, &g_faceKey));
  if (!ft) return false;
  FT_UInt glyph = FT_Get_Char_Index(ft, code);
  if (glyph == 0 && font.byteEncoded) glyph = FT_Get_Char_Index(ft, 0xF000 + code);
  if (glyph == 0 && font.byteEncoded) return false;
  *index = glyph;
  return true;
}
