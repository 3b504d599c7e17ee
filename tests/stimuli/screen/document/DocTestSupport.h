// Shared set-up of the document, key-sequence and paste-board tests: the
// picture tests' open window, temporary default folder and pictures, the
// document and board lists, events allocated for any screen type, and, for
// boards, a builder stand-in that hands out one value and one attribute
// source per part.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/experiment/BuilderManager.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "stimuli/screen/document/DocStim.h"
#include "stimuli/screen/document/PBoardStim.h"
#include "stimuli/screen/pict/PictTestSupport.h"
#include "stimuli/screen/text/TextStimulus.h"

// The attributes of a board event: its own, and one source per value.
struct BoardSource : FakeSource {
  std::vector<std::shared_ptr<BoardSource>> parts;
  BoardSource& Part(FakeSource attrs) {
    auto part = std::make_shared<BoardSource>();
    static_cast<FakeSource&>(*part) = std::move(attrs);
    parts.push_back(part);
    return *part;
  }
};

namespace board_builder {

inline Ptr OneValue(ZYMList orig, SInt16 which, ZYMList) {
  ZYMList one = InitZYMList(0, Cstring, 1);
  if (const char* v = fake_builder::Value(orig, which)) AddToZYMList(one, v, 0);
  ++fake_builder::counts().valueListsMade;
  return reinterpret_cast<Ptr>(one);
}
inline Ptr PartSource(ZYMList orig, SInt16 which, ZYMList) {
  auto* board = static_cast<BoardSource*>(reinterpret_cast<FakeSource*>(orig));
  if (!board || which < 0 || which >= static_cast<SInt16>(board->parts.size())) return nullptr;
  ++fake_builder::counts().sourcesMade;
  return reinterpret_cast<Ptr>(static_cast<FakeSource*>(board->parts[static_cast<size_t>(which)].get()));
}
inline void EntryName(ZYMList, SInt16, char* buffer) { std::snprintf(buffer, 256, "%s", "Part entry"); }

inline void Bind() {
  AppendValueList = OneValue;
  AppendInfoList = PartSource;
  GetClosestEntryName = EntryName;
}

}  // namespace board_builder

class DocTest : public PictTest {
 protected:
  void SetUp() override {
    PictTest::SetUp();
    board_builder::Bind();
    const SInt32 types[] = {kDocumentType, kParagraphType, kKeySequenceType, 'PBRD', 'TEXT'};
    for (SInt32 id : types) SendTo(id, 'Oini');
  }
  void TearDown() override {
    const SInt32 types[] = {'PBRD', kDocumentType, 'TEXT'};
    for (SInt32 id : types) SendTo(id, 'Ofre');
    if (odevs) KillList(odevs);
    odevs = nullptr;
    PictTest::TearDown();
  }

  static SInt16 SendTo(SInt32 ID, SInt32 msg, void* p = nullptr) {
    ODEVparams none{};
    return ScreenODEVmain(msg, 0, p ? p : &none, ID);
  }

  // 'Oall' of type `ID` for `values`; the reference number, or -1 when
  // refused or unwound.
  SInt32 AllocAs(SInt32 ID, std::vector<std::string> values, FakeSource* attrs) {
    ZYMList list = InitZYMList(0, Cstring, 5);
    for (const std::string& v : values) AddToZYMList(list, v.c_str(), 0);
    ODEVparams p{};
    p.alloc.values = reinterpret_cast<Ptr>(list);
    p.alloc.attribs = attrs->AsSource();
    p.alloc.count = static_cast<SInt16>(values.size());
    p.alloc.refNum = -1;
    SInt32 ref = -1;
    if (!Completes([&] { ref = SendTo(ID, 'Oall', &p) ? p.alloc.refNum : -1; })) ref = -1;
    KillList(list);
    return ref;
  }
  SInt32 AllocAs(SInt32 ID, std::vector<std::string> values, FakeSource attrs = {}) {
    return AllocAs(ID, std::move(values), &attrs);
  }

  bool LoadAs(SInt32 ID, SInt32 ref) {
    return Completes([&] {
      SInt32 dur = 0;
      ODEVparams p{};
      p.load.refNum = ref;
      p.load.dur = &dur;
      SendTo(ID, 'Olod', &p);
    });
  }
  void UnloadAs(SInt32 ID, SInt32 ref) {
    ODEVparams p{};
    p.unload.refNum = ref;
    SendTo(ID, 'Ould', &p);
  }

  static CodeFuncPair* TableOf(SInt32 ID) {
    CodeFuncPair* table = nullptr;
    ScreenODEVmain('FUNC', 0, &table, ID);
    return table;
  }
  SInt32 PlayAs(SInt32 ID, SInt32 ref) {
    SInt32 onset = -1;
    OPlayParams play{ref, &onset, 100, nullptr};
    Completes([&] { reinterpret_cast<ODEVPlayProc>(TableOf(ID)[0].Func)(&play); });
    return onset;
  }
  SInt32 ClearAs(SInt32 ID, SInt32 ref) {
    SInt32 time = -1;
    OClearParams clear{ref, &time};
    Completes([&] { reinterpret_cast<ODEVClearProc>(TableOf(ID)[1].Func)(&clear); });
    return time;
  }

  // The text of a loaded record.
  static std::string RecordText(SInt32 ref) {
    const DocandAttribsPair* pair = DocPair(ref);
    if (!pair || !pair->te) return "<none>";
    return std::string(*(**pair->te).hText, static_cast<size_t>((**pair->te).teLength));
  }

  // The window's pixels over an experiment rectangle, row by row.
  static std::vector<uint32_t> WindowPixels(const Rect& r) {
    const ScreenImage img = WindowImage();
    std::vector<uint32_t> out;
    for (int v = r.top; v < r.bottom; ++v)
      for (int h = r.left; h < r.right; ++h)
        out.push_back(img.At(h + ExperimentWindow.origin.h, v + ExperimentWindow.origin.v));
    return out;
  }
  static int CountNot(const std::vector<uint32_t>& px, uint32_t colour) {
    int n = 0;
    for (uint32_t p : px) n += p != colour;
    return n;
  }
};
