// FreeType behind the font map. Outline glyphs are hinted for one-bit
// output; their advances come from the unhinted outline rounded to whole
// pixels, so widths follow the font's design and not the hinter's version.
#include "platform/graphics/text/FontStrike.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "platform/graphics/text/FontMap.h"
#include "platform/graphics/text/MacRomanGlyphs.h"

namespace {

// The library and every face opened, kept until the process ends.
class FaceCache {
 public:
  ~FaceCache() {
    for (auto& [path, face] : faces_)
      if (face) FT_Done_Face(face);
    if (lib_) FT_Done_FreeType(lib_);
  }
  // The face of `file` under the font root, or null when it cannot be read.
  FT_Face Open(const std::string& file) {
    auto it = faces_.find(file);
    if (it != faces_.end()) return it->second;
    FT_Face face = nullptr;
    if (Library()) {
      const std::string path = std::string(kFontRoot) + file;
      if (FT_New_Face(lib_, path.c_str(), 0, &face) != 0) {
        face = nullptr;
        std::fprintf(stderr, "fonts: cannot read %s\n", path.c_str());
      }
    }
    faces_[file] = face;
    return face;
  }

 private:
  FT_Library Library() {
    if (!lib_ && !failed_) failed_ = FT_Init_FreeType(&lib_) != 0;
    return lib_;
  }
  FT_Library lib_ = nullptr;
  bool failed_ = false;
  std::map<std::string, FT_Face> faces_;
};

FaceCache& Faces() {
  static FaceCache cache;
  return cache;
}

int RoundDiv(long num, long den) {  // nearest, halves away from zero
  if (den == 0) return 0;
  const long half = den / 2;
  return int(num >= 0 ? (num + half) / den : -((-num + half) / den));
}

void CopyBitmap(const FT_Bitmap& bm, FontGlyph& g) {
  g.width = int16_t(bm.width);
  g.height = int16_t(bm.rows);
  g.bits.assign(size_t(g.width) * g.height, 0);
  for (int y = 0; y < g.height; ++y) {
    const unsigned char* row = bm.buffer + ptrdiff_t(y) * bm.pitch;
    for (int x = 0; x < g.width; ++x) {
      const bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] >> (7 - (x & 7))) & 1
                                                           : row[x] >= 128;
      g.bits[size_t(y) * g.width + x] = on ? 1 : 0;
    }
  }
}

// A face at one pixel size. FreeType keeps one active size per face, so the
// size is set again before every glyph load.
class FaceStrike : public FontStrike {
 public:
  FaceStrike(FT_Face face, int ppem, bool byteEncoded, bool bitmap)
      : face_(face), ppem_(ppem), byteEncoded_(byteEncoded), bitmap_(bitmap) {
    SelectSize();
    if (bitmap_) {
      ascent = int16_t(face_->size->metrics.ascender >> 6);
      descent = int16_t(-(face_->size->metrics.descender >> 6));
      leading = int16_t(std::max<long>(0, (face_->size->metrics.height >> 6) - ascent - descent));
      widMax = int16_t(face_->size->metrics.max_advance >> 6);
    } else {
      const long upem = face_->units_per_EM;
      ascent = int16_t(RoundDiv(long(face_->ascender) * ppem_, upem));
      descent = int16_t(RoundDiv(-long(face_->descender) * ppem_, upem));
      leading = int16_t(std::max(0, RoundDiv(long(face_->height) * ppem_, upem) - ascent - descent));
      widMax = int16_t(RoundDiv(long(face_->max_advance_width) * ppem_, upem));
    }
  }

  const FontGlyph& Glyph(uint8_t ch) override {
    if (!loaded_[ch]) {
      loaded_[ch] = true;
      Load(ch, glyphs_[ch]);
    }
    return glyphs_[ch];
  }

 private:
  void SelectSize() {
    if (bitmap_)
      FT_Select_Size(face_, 0);
    else
      FT_Set_Pixel_Sizes(face_, 0, FT_UInt(ppem_));
  }

  void Load(uint8_t ch, FontGlyph& g) {
    const uint32_t code = byteEncoded_ ? ch : MacRomanGlyphCode(ch);
    if (code == 0 || (byteEncoded_ && ch < 0x20)) return;  // control bytes draw nothing
    FT_UInt index = FT_Get_Char_Index(face_, code);
    // Symbol fonts keep their glyphs under the byte codes themselves, or
    // under the private-use copies of them.
    if (index == 0 && byteEncoded_) index = FT_Get_Char_Index(face_, 0xF000 + code);
    if (index == 0 && byteEncoded_) return;
    SelectSize();
    if (FT_Load_Glyph(face_, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
      return;
    const FT_GlyphSlot slot = face_->glyph;
    if (bitmap_)
      g.advance = int16_t(slot->advance.x >> 6);
    else
      g.advance = int16_t(RoundDiv(slot->linearHoriAdvance, 65536));
    g.left = int16_t(slot->bitmap_left);
    g.top = int16_t(slot->bitmap_top);
    CopyBitmap(slot->bitmap, g);
  }

  FT_Face face_;
  int ppem_;
  bool byteEncoded_;
  bool bitmap_;
  std::array<bool, 256> loaded_{};
  std::array<FontGlyph, 256> glyphs_;
};

// Used only when no font file can be read at all.
class BlankStrike : public FontStrike {
 public:
  explicit BlankStrike(int size) {
    ascent = int16_t(size - size / 4);
    descent = int16_t(size / 4);
    widMax = int16_t(std::max(1, size / 2));
    glyph_.advance = widMax;
  }
  const FontGlyph& Glyph(uint8_t ch) override {
    return MacRomanGlyphCode(ch) ? glyph_ : none_;
  }

 private:
  FontGlyph glyph_, none_;
};

std::unique_ptr<FontStrike> MakeStrike(const FontMapEntry& entry, int size) {
  for (const FontStrikeFile& s : entry.strikes) {
    if (s.size != size || !s.file) continue;
    if (FT_Face face = Faces().Open(s.file)) return std::make_unique<FaceStrike>(face, size, false, true);
  }
  if (FT_Face face = Faces().Open(entry.scalable); face && FT_IS_SCALABLE(face))
    return std::make_unique<FaceStrike>(face, size, entry.byteEncoded, false);
  return nullptr;
}

}  // namespace

FontStrike& GetFontStrike(int16_t fontNum, int16_t size) {
  static std::map<std::pair<int16_t, int16_t>, std::unique_ptr<FontStrike>> strikes;
  if (size <= 0) size = kDefaultFontSize;
  size = std::min<int16_t>(size, 512);
  const FontMapEntry& entry = FontMapLookup(fontNum);
  const auto key = std::make_pair(entry.number, size);
  auto it = strikes.find(key);
  if (it != strikes.end()) return *it->second;
  std::unique_ptr<FontStrike> strike = MakeStrike(entry, size);
  if (!strike && entry.number != kFontIDGeneva) strike = MakeStrike(FontMapLookup(kFontIDGeneva), size);
  if (!strike) strike = std::make_unique<BlankStrike>(size);
  return *(strikes[key] = std::move(strike));
}
