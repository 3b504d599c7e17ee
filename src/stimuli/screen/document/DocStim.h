// The document ('DOC '), paragraph ('PARA') and key-sequence ('KEYS')
// types' own records and procedures, shared by their files: the switch,
// play and clear (DocType.cpp), attribute sets, allocation and reference
// numbers (DocAlloc.cpp), the styled record's loading and drawing
// (DocLoad.cpp), key sequences (KeySequences.cpp) and the "ShowDoc"
// procedure (ShowDoc.cpp).
//
// The three share the text type's attribute sets. A document's text is
// read and laid out at load; play only redraws the laid-out record.
#pragma once

#include <cstddef>

#include "foundations/files/FileRec.h"
#include "foundations/memory/InfiniteString.h"
#include "platform/base/Types.h"
#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/shapes/Region.h"
#include "runtime/devices/KeyIDEV.h"
#include "runtime/devices/ODEVManager.h"
#include "stimuli/screen/device/ScreenODEV.h"
#include "stimuli/screen/device/ScreenTypes.h"

enum : SInt32 { kDocumentType = 'DOC ', kParagraphType = 'PARA', kKeySequenceType = 'KEYS' };

// One document, paragraph or key sequence.
struct DocStim {
  SInt16 label;  // index in Screen_StringList: the file name, or the text itself
  FileRec file;  // a document's file
  UInt8 label_as_text : 1;
};

// The 'sqch' block the keyboard device sends: {num_keys, keys}.
using KeySeqCharParams = KeySeqChange;

extern const CustomProcType Doc_func_table[];
// {'Oply', 'Oclr'} of documents and paragraphs, and of key sequences; an
// end row follows each.
extern CodeFuncPair docJumpTable[];
extern CodeFuncPair keySeqJumpTable[];
// The 16-bit reference numbers of the showing key sequences, in the order
// they started; null while none shows.
extern infstr keySeqList;

// ---- Lists and allocation ----
// Made when missing; `Text_AttributesList` too, when the text type has not.
void Doc_MakeLists();
// Unloads every pair, kills the lists (the text attribute sets with them)
// and discards `keySeqList`.
void Doc_FreeLists();
SInt16 compare_docs(const void* d1, const void* d2);
SInt16 compare_doc_pairs(const void* p1, const void* p2);
DocandAttribsPair* DocPair(SInt32 refNum);
DocStim* DocStimOf(const DocandAttribsPair* pair);
TextAttributes* DocSet(const DocandAttribsPair* pair);
// The file name or text of a stimulus; "" for none.
const char* DocLabel(const DocStim* stim);

void Doc_SetUpDefaultAttribs(DocStim* doc, TextAttributes* attrib_set);
// Reads the event's attribute set into `attribs`; the index of the
// labelled set reused, else -1.
SInt16 Doc_AttribAlloc(Ptr attribList, TextAttributes* attribs);
// 'Oall'; 1, or 0 after a refusal.
SInt16 Doc_StimAttribAlloc(SInt32 ID, ODEVparams* param);
// The pair index, -1 when a list is missing.
SInt16 Doc_AddStimAndAttribs(const DocStim* stimulus, const TextAttributes* attrib_set);
SInt16 Doc_SplitStimRefNum(ODEVparams* param);
SInt16 Doc_MakeStimRefNum(SInt32 ID, ODEVparams* param);
SInt16 Doc_NewStimOldAttribs(SInt32 ID, ODEVparams* param);
SInt16 Doc_string_to_proc_ref(GetMsgCodeStruct* params);
SInt16 Doc_get_proc_params(GetQORXActionParamParams* params);

// ---- Loading and drawing ----
// The layout rectangle's inset for a port side of `length` pixels.
SInt16 DocInset(SInt16 length);
void LoadDocStimulus(SInt32 refNum);
void UnloadDocStimulus(SInt32 refNum);
// Draws the pair's text into `gWorld`, else into the experiment window; a
// pair without a record is loaded first. `act_start` gets the clock after
// the drawing. `clipRgn` and `clear_stim` are not used: it always draws.
void DrawDocStimulus(SInt32 refNum, GWorldPtr gWorld, RgnHandle clipRgn, SInt32* act_start, SInt16 clear_stim);

void playDocStim(OPlayParams* params);
void playKeySeqStim(OPlayParams* params);
void clearDocStim(OClearParams* params);
void clearKeySeqStim(OClearParams* params);

// ---- Key sequences ----
void KeySeqStart(SInt32 refNum);
void KeySeqEnd(SInt32 refNum);
// Types the characters into every showing key sequence's record, once per
// distinct reference number.
void AddKeySeq(SInt16 count, const char* keys);
void UpdateKeySeq(SInt16 ref, SInt16 count, const char* c);
void clean_up_keyseqs();

namespace doc_test {
// The next document read stops `cut` bytes short (fault injection).
void CutNextRead(size_t cut);
}  // namespace doc_test
