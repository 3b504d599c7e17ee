// The operand getters and the routines that move one value between the
// evaluator and its callers.
#include "script/values/OperandGetters.h"

#include <cstdio>
#include <cstring>
#include <exception>

#include "foundations/environment/LogFile.h"
#include "foundations/lists/ListUtils.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "script/edit/EditInterface.h"
#include "script/lists/Lists.h"
#include "script/model/ListInfo.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "script/model/VersionMarkers.h"
#include "script/read/ConfigOperators.h"
#include "script/read/EntryRefs.h"
#include "script/values/Evaluator.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuePools.h"

// Turns the operands of a token into arrays of values, and moves single values between those
// arrays, a `GrabRec` and the token they came from. The typed getters set the request flags `ssf`
// and meet in `GetListOfKnowns`, which lets `CollectAll` or `FirstValues` evaluate the operands
// through `FromTokenTypes` into a scratch record. A successful fetch leaves its arrays to the
// caller, who gives them back through `DoFreeListOfWhatever` with the same buffer. `stackBuffer`
// is set just around one `ListToArray` call, to steer where that array is placed.
TokenValue* stackBuffer = nullptr;
// A mark for one fetch: `GetListOfKnowns` takes and clears it on entry, and skips `ValidateRef` if
// it is the very reference in `inRec->from`.
EntryRef* operandFromChecked = nullptr;

namespace {

void ProgramError(const char* text, unsigned short flags) {
  MsgPrint(ScriptGlobalString(sc_PROGRAM_ERROR), 11, text, flags, LogFP);
}

// A result written back into a token is a copy of its own.
char* CopyForToken(char* text, EntryType*) { return DuplicateString(text); }

// Restores the four request flags on every way out, a cancel included.
class FlagScope {
 public:
  FlagScope() : saved_(*ssf) {}
  ~FlagScope() { *ssf = saved_; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;
  const SaveStateFlags& saved() const { return saved_; }

 private:
  SaveStateFlags saved_;
};

// Toward zero into 16 bits; out-of-range values stop at the ends.
SInt16 ClampToShort(float value) {
  // A NaN differs from itself. It and the out-of-range values must be caught before the cast,
  // which is undefined for them; 40000 gives 32767 and -2.9 gives -2.
  if (value != value) return 0;
  if (value >= 32767.0f) return 32767;
  if (value <= -32768.0f) return -32768;
  return static_cast<SInt16>(value);
}

// One operand: a token word and its type word.
struct Operand {
  char* token;
  SInt16 type;
};

// The operands of a one- or two-operand record; the second is empty for one.
// A function of two operands ("Div", "NthChar") is compiled as a parameter
// list, whose end element may come first: nothing behind it is read.
void OperandsOf(char* token, char kind, Operand* first, Operand* second) {
  *second = {};
  auto* elements = reinterpret_cast<UnaryOpType*>(token);
  *first = {elements[0].only, elements[0].onlyType};
  // A type word of 0 marks the end element, so `elements[1]` is read only after a real first
  // operand.
  if (kind == optype_bin && first->type != 0) *second = {elements[1].only, elements[1].onlyType};
}

// The parameters of a list-taking code's record: an inline token's name
// part is its one parameter; an operator's record (of a code a function row
// shares) holds its operands and no end element.
SInt16 ParameterCount(char* token, SInt16 code) {
  if (code == tInline || code == tInlineRef) return 1;
  return RecordParameters(reinterpret_cast<UnaryOpType*>(token));
}

// A collect list lent from the pool and given back on every way out; when
// a cancel unwinds through it the values it holds are released.
class CollectList {
 public:
  CollectList()
      : list_(ZYM_InitOrUseAvailList(quickAvailLists, kQuickAvailLists, sizeof(TokenValue), 0, 10)),
        unwinding_(std::uncaught_exceptions()) {
    if (list_) MENTOVA_ASSERT(list_->count == 0);
  }
  // On a normal exit the values have moved to an array and only the list goes back. The exception
  // count is compared with the one at construction, so a list made while another unwinding runs
  // does not take that one for its own.
  ~CollectList() {
    if (!list_) return;
    if (std::uncaught_exceptions() > unwinding_) DropValues();
    ZYM_KillOrAvailList(quickAvailLists, kQuickAvailLists, list_);
  }
  CollectList(const CollectList&) = delete;
  CollectList& operator=(const CollectList&) = delete;

  ZYMList list() const { return list_; }

  // Empties the list and gives it the slot the next value fills.
  TokenValue* StartSlot(GrabRec* scratch, SInt16 getInfo, GrabRec* inRec) {
    ZeroList(list_);
    auto* slot = static_cast<TokenValue*>(NewItem(list_));
    if (!slot) return nullptr;
    // `DropSlot` tests `info.refs` before freeing it, so a slot that was never filled has to start
    // out null.
    std::memset(static_cast<void*>(slot), 0, sizeof *slot);
    scratch->value = list_;
    scratch_ = scratch;
    scratch->info = nullptr;
    // The record's info points into the slot itself, so the chain gathered during evaluation lands
    // in the value. The slot starts with its own share of the caller's chain, which is released
    // with it.
    if (getInfo) {
      scratch->info = &slot->info;
      if (inRec->info && inRec->info->refs) {
        slot->info.refs = inRec->info->refs;
        UntrashInherit(slot->info.refs);
      }
    }
    return slot;
  }
  // Releases the unfinished last slot and removes it.
  void DropSlot() {
    // A full list's last item holds a value: no slot is left open.
    if (list_->count == 0 || (scratch_ && !scratch_->value)) return;
    // The open slot is the last item: after three values the list holds four, and index 3 goes.
    auto* slot = static_cast<TokenValue*>(GetFromList(list_, static_cast<SInt16>(list_->count - 1)));
    if (slot->info.refs) FreeInherit(slot->info.refs);
    slot->info.refs = nullptr;
    RemoveListItem(list_, static_cast<SInt16>(list_->count - 1));
  }

 private:
  void DropValues() {
    // The open slot goes first, so that each item left is a finished value `FreeTokItems` can
    // release.
    DropSlot();
    for (SInt16 k = 0; k < list_->count; k++) FreeTokItems(static_cast<TokenValue*>(GetFromList(list_, k)), 1);
    ZeroList(list_);
  }
  ZYMList list_;
  GrabRec* scratch_ = nullptr;
  int unwinding_;
};

// Evaluates one operand into the collect list, every value pushed. Each
// operand is read in the caller's context: a value delivered before leaves
// the scratch record's `from` at the entry it came from (an argument that a
// label stood for, say).
void CollectOperand(const Operand& op, GrabRec* scratch, InheritRec* prev, EntryRef* context,
                    bool contextChecked = false) {
  SInt16 w = 0;
  scratch->from = context;
  // The next `FromTokenTypes` call uses up this mark, whatever its context, so nothing that
  // evaluates may come between the two lines.
  if (contextChecked) evalFromChecked = context;
  // In collect-all mode the evaluator pushes the values itself and returns 0. A result of 1 means
  // that one value still waits in the scratch record and has to be pushed here.
  if (FromTokenTypes(op.token, op.type, &w, scratch, -1)) PushOneResult(scratch, nullptr, prev);
}

// Moves the collected values into an array in `buffer` or the pool.
TokenValue* CollectedArray(CollectList& collect, TokenValue* buffer, SInt16* len) {
  // Without this the unfilled slot would be counted as a value.
  collect.DropSlot();
  *len = static_cast<SInt16>(collect.list()->count);
  if (*len == 0) return nullptr;
  // Offers the caller's buffer to `ReturnBufferPtr` for this one array. It is cleared right after,
  // so that a later request cannot be given the same memory.
  stackBuffer = buffer;
  auto* array = static_cast<TokenValue*>(ListToArray(collect.list(), ReturnBufferPtr));
  stackBuffer = nullptr;
  if (array && array != buffer) MENTOVA_ASSERT(ValidateTV(array) > 0);
  // The array now holds the values; were they left in the list, a cancel would release them a
  // second time.
  ZeroList(collect.list());
  return array;
}

// Collects every value of each operand. One- and two-operand records fill a separate array per
// operand, with its length as the count: operands of 2 and 3 values give `count1` 2 and `count2`
// 3. Other kinds gather all their parameters into `one`. An operand without values fails the
// fetch, and `GetListOfKnowns` then releases what was already collected.
bool CollectAll(TokenValue** one, TokenValue** two, TokenValue* oneBuffer, TokenValue* twoBuffer,
                SInt16* oneLen, SInt16* twoLen, char* token, SInt16 code, char kind, SInt16* count1,
                SInt16* count2, GrabRec* inRec, GrabRec* scratch, SInt16 getInfo, SInt16 getFirstAddress,
                UInt8 savedAddress, bool fromChecked) {
  CollectList collect;
  if (!collect.list()) return false;
  ssf->getAllFlag = 1;
  InheritRec* prev = (getInfo && inRec->info) ? inRec->info->refs : nullptr;
  if (count2) *count2 = 1;
  if (kind == optype_uno || kind == optype_bin) {
    Operand first{}, second{};
    OperandsOf(token, kind, &first, &second);
    if (one) {
      if (!collect.StartSlot(scratch, getInfo, inRec)) return false;
      if (getFirstAddress) ssf->getAddress = 1;
      CollectOperand(first, scratch, prev, inRec->from, fromChecked);
      // The address is asked for on the first operand only, so the flag goes back before the
      // second is evaluated.
      ssf->getAddress = savedAddress;
      SInt16 n = 0;
      *one = CollectedArray(collect, oneBuffer, &n);
      if (oneLen) *oneLen = n;
      if (count1) *count1 = n;
      if (n == 0) return false;
    }
    if (two && kind == optype_bin) {
      if (!collect.StartSlot(scratch, getInfo, inRec)) return false;
      // Evaluating the first operand has run code since the context was checked, so the mark is
      // not passed on for the second.
      CollectOperand(second, scratch, prev, inRec->from);
      SInt16 n = 0;
      *two = CollectedArray(collect, twoBuffer, &n);
      if (twoLen) *twoLen = n;
      if (count2) *count2 = n;
      if (n == 0) return false;
    }
    return true;
  }
  if (!one) return true;
  auto* params = reinterpret_cast<UnaryOpType*>(token);
  SInt16 count = ParameterCount(token, code);
  // One slot is opened for the whole parameter list; the values of the later parameters follow in
  // the same list.
  if (!collect.StartSlot(scratch, getInfo, inRec)) return false;
  for (SInt16 k = 0; k < count; k++) {
    if (k == 0 && getFirstAddress) ssf->getAddress = 1;
    CollectOperand({params[k].only, params[k].onlyType}, scratch, prev, inRec->from, k == 0 && fromChecked);
    ssf->getAddress = savedAddress;
  }
  SInt16 n = 0;
  *one = CollectedArray(collect, oneBuffer, &n);
  if (oneLen) *oneLen = n;
  // A distributing kind runs one combination per value, while the others see the whole array in a
  // single one. Three values give `count1` 3 or 1, with `oneLen` 3 in both cases.
  if (count1) *count1 = kind == optype_dist ? n : 1;
  return n != 0;
}

// Evaluates the first value of one operand into `array`, in the caller's
// context as above.
bool FirstValue(const Operand& op, GrabRec* scratch, TokenValue* array, InheritRec* prev, EntryRef* context,
                bool contextChecked = false) {
  SInt16 w = 0;
  scratch->from = context;
  if (contextChecked) evalFromChecked = context;
  if (!FromTokenTypes(op.token, op.type, &w, scratch, -1)) return false;
  return PushOneResult(scratch, array, prev) != 0;
}

// Fetches one value per operand, so lengths and counts are 1 on success. The first array comes
// from the pool when no buffer is given; the second has no such fallback and needs `twoBuffer`. If
// the second operand fails, `*one` stays set for `GetListOfKnowns` to release.
bool FirstValues(TokenValue** one, TokenValue** two, TokenValue* oneBuffer, TokenValue* twoBuffer,
                 SInt16* oneLen, SInt16* twoLen, char* token, char kind, SInt16* count1, SInt16* count2,
                 GrabRec* inRec, GrabRec* scratch, SInt16 getInfo, SInt16 getFirstAddress,
                 UInt8 savedAddress, bool fromChecked) {
  ssf->getAllFlag = 0;
  TokInfo info{};
  if (getInfo) {
    scratch->info = &info;
    if (inRec->info && inRec->info->refs) {
      info.refs = inRec->info->refs;
      UntrashInherit(info.refs);
    }
  }
  // Evaluation may replace `info.refs`, so the starting chain is remembered for the pushes and for
  // the second operand.
  InheritRec* prev = info.refs;
  // The scratch record holds a share of its chain, released at the end.
  struct ChainShare {
    TokInfo* info;
    // Reads `info->refs` at the time of leaving, so it releases the chain that is there by then,
    // not the one it started with.
    ~ChainShare() {
      if (info->refs) FreeInherit(info->refs);
    }
  } share{&info};

  Operand first{}, second{};
  OperandsOf(token, kind, &first, &second);
  if (count2) *count2 = 1;
  if (one) {
    TokenValue* array = oneBuffer ? oneBuffer : TVAlloc(static_cast<SInt32>(sizeof(TokenValue)));
    if (!array) return false;
    if (getFirstAddress) ssf->getAddress = 1;
    bool ok = FirstValue(first, scratch, array, prev, inRec->from, fromChecked);
    ssf->getAddress = savedAddress;
    if (!ok) {
      // `*one` is not set yet, so the caller's cleanup would not find this array.
      if (array != oneBuffer) TVFree(array);
      *one = nullptr;
      if (oneLen) *oneLen = 0;
      if (count1) *count1 = 0;
      return false;
    }
    *one = array;
    if (oneLen) *oneLen = 1;
    if (count1) *count1 = 1;
  }
  if (two && kind == optype_bin) {
    MENTOVA_ASSERT(twoBuffer != nullptr);
    if (!twoBuffer) return false;
    if (getInfo) {
      // The second value starts again from the caller's chain.
      if (info.refs) FreeInherit(info.refs);
      info.refs = prev;
      if (prev) UntrashInherit(prev);
      scratch->info = &info;
    }
    if (!FirstValue(second, scratch, twoBuffer, prev, inRec->from)) {
      *two = nullptr;
      if (twoLen) *twoLen = 0;
      if (count2) *count2 = 0;
      return false;
    }
    *two = twoBuffer;
    if (twoLen) *twoLen = 1;
    if (count2) *count2 = 1;
  }
  return true;
}

// A list that cannot be prepared fails the fetch; its array is released.
SInt16 ListsFailed(TokenValue** one, SInt16* oneLen, TokenValue* oneBuffer) {
  DoFreeListOfWhatever(*one, *oneLen, oneBuffer);
  *one = nullptr;
  *oneLen = 0;
  return 0;
}

}  // namespace

// The allocator handed to `ListToArray`: the offered buffer if the array fits, else pool memory.
// Which one was used shows later by comparing the array with the buffer.
Ptr ReturnBufferPtr(SInt32 size) {
  if (stackBuffer && size <= kOperandBufferBytes) return reinterpret_cast<Ptr>(stackBuffer);
  return reinterpret_cast<Ptr>(TVAlloc(size));
}

// Releases the contents of the values in either case, but the array itself only when it is not
// `buf`. A caller must pass the buffer it fetched with, or that buffer would go to `TVFree`.
void DoFreeListOfWhatever(TokenValue* tokens, SInt16 len, TokenValue* buf) {
  if (!tokens) return;
  FreeTokItems(tokens, len);
  if (tokens != buf) TVFree(tokens);
}

// The common path of all getters; the caller has set the number and reference flags beforehand. On
// 1 the arrays belong to the caller, on 0 there is nothing to release and the pointers are null.
SInt16 GetListOfKnowns(TokenValue** one, TokenValue** two, TokenValue* oneBuffer, TokenValue* twoBuffer,
                       SInt16* oneLen, SInt16* twoLen, char* token, SInt16 type, SInt16* count1,
                       SInt16* count2, GrabRec* inRec, SInt16 getInfo, SInt16 getFirstAddress) {
  // Taken and cleared before anything is evaluated, so that a fetch nested in an operand cannot
  // pick it up.
  EntryRef* checked = operandFromChecked;
  operandFromChecked = nullptr;
  if (one) *one = nullptr;
  if (two) *two = nullptr;
  if (!inRec) {
    ProgramError(ScriptMessage(__cfs_BRE), 37);
    return 0;
  }
  // The modifying mark is removed first, then the offset of the distributed form, leaving the
  // plain code that indexes `opToType`. A code of 170 thus becomes 20 with `distributed` set.
  SInt16 code = static_cast<SInt16>(type & kTokenCodeMask & ~kCompoundAssignMark);
  bool distributed = code > pDistribute;
  if (distributed) code = static_cast<SInt16>(code - pDistribute);
  // Guards the table lookup below, which has no bounds of its own.
  if (code <= 0 || code >= kOpTypesCount || !token) return 0;
  char kind = opToType[code];
  // A false result does not fail the fetch; the context is then just not announced as checked to
  // the evaluator.
  bool fromValid = inRec->from && (inRec->from == checked || ValidateRef(inRec->from));

  UInt8 savedAll = ssf->getAllFlag;
  UInt8 savedAddress = ssf->getAddress;
  struct Restore {
    UInt8 all, address;
    ~Restore() {
      ssf->getAllFlag = all;
      ssf->getAddress = address;
    }
  } restore{savedAll, savedAddress};

  GrabRec scratch{};
  // The scratch record shares the caller's text buffer, so fetching operands may overwrite text
  // that `inRec` had there.
  scratch.infbuf = inRec->infbuf;
  scratch.from = inRec->from;
  bool ok;
  // A distributed code needs every value even when its plain form takes just the first of each
  // operand.
  if (distributed || kind == optype_bkt || kind == optype_more || kind == optype_dist)
    ok = CollectAll(one, two, oneBuffer, twoBuffer, oneLen, twoLen, token, code, kind, count1, count2, inRec,
                    &scratch, getInfo, getFirstAddress, savedAddress, fromValid);
  else
    ok = FirstValues(one, two, oneBuffer, twoBuffer, oneLen, twoLen, token, kind, count1, count2, inRec,
                     &scratch, getInfo, getFirstAddress, savedAddress, fromValid);
  if (scratch.address) TokAddrFree(scratch.address);
  if (!ok) {
    // A failed fetch hands back nothing to release.
    if (one && *one) DoFreeListOfWhatever(*one, oneLen ? *oneLen : 0, oneBuffer);
    if (two && *two) DoFreeListOfWhatever(*two, twoLen ? *twoLen : 0, twoBuffer);
    if (one) *one = nullptr;
    if (two) *two = nullptr;
    if (oneLen) *oneLen = 0;
    if (twoLen) *twoLen = 0;
    return 0;
  }
  return 1;
}

SInt16 GetListOfNumbers(TokenValue** one, TokenValue** two, TokenValue* oneBuffer, TokenValue* twoBuffer,
                        SInt16* oneLen, SInt16* twoLen, char* token, SInt16 type, SInt16* count1,
                        SInt16* count2, GrabRec* inRec, SInt16 getFirstAddress) {
  // Has to come before the reset below, since it saves the caller's flags. The cleared flags plus
  // `getNumber` then ask for plain floats.
  FlagScope scope;
  *ssf = SaveStateFlags{};
  ssf->getNumber = 1;
  return GetListOfKnowns(one, two, oneBuffer, twoBuffer, oneLen, twoLen, token, type, count1, count2, inRec, 0,
                         getFirstAddress);
}

SInt16 GetListOfStrings(TokenValue** one, TokenValue** two, TokenValue* oneBuffer, TokenValue* twoBuffer,
                        SInt16* oneLen, SInt16* twoLen, char* token, SInt16 type, SInt16* count1,
                        SInt16* count2, GrabRec* inRec, SInt16 getFirstAddress) {
  // With all flags cleared neither a number nor a reference is requested, which leaves text.
  FlagScope scope;
  *ssf = SaveStateFlags{};
  return GetListOfKnowns(one, two, oneBuffer, twoBuffer, oneLen, twoLen, token, type, count1, count2, inRec, 0,
                         getFirstAddress);
}

SInt16 GetListOfUnknowns(SInt16 refsAndToks, TokenValue** one, TokenValue** two, TokenValue* oneBuffer,
                         TokenValue* twoBuffer, SInt16* oneLen, SInt16* twoLen, char* token, SInt16 type,
                         SInt16* count1, SInt16* count2, GrabRec* inRec, SInt16 getInfo,
                         SInt16 getFirstAddress) {
  FlagScope scope;
  // Unlike its neighbours this getter keeps the caller's flags. `refsAndToks` forces a request for
  // references or text; otherwise only a pure reference request is widened to admit text, and a
  // number request stays as it is.
  if (refsAndToks) {
    ssf->getNumber = 0;
    ssf->specFlag = kSpecReferenceOrText;
  } else if (ssf->specFlag == kSpecReference) {
    ssf->specFlag = kSpecReferenceOrText;
  }
  return GetListOfKnowns(one, two, oneBuffer, twoBuffer, oneLen, twoLen, token, type, count1, count2, inRec,
                         getInfo, getFirstAddress);
}

SInt16 FullGetListOfLists(TokenValue** one, TokenValue** two, TokenValue* oneBuffer, TokenValue* twoBuffer,
                          SInt16* oneLen, SInt16* twoLen, char* token, SInt16 type, SInt16* count1,
                          SInt16* count2, GrabRec* inRec, SInt16 init, SInt16 getFirstAddress,
                          SInt16 getInfo) {
  FlagScope scope;
  *ssf = SaveStateFlags{};
  // The sign of `init` matters here and nothing else: a negative one admits text beside
  // references.
  ssf->specFlag = init < 0 ? kSpecReferenceOrText : kSpecReference;
  return GetListOfKnowns(one, two, oneBuffer, twoBuffer, oneLen, twoLen, token, type, count1, count2, inRec,
                         getInfo, getFirstAddress);
}

// Fetches references and brings their lists up to date. A positive `init` builds missing lists too
// and replaces each plain reference by a list view; otherwise only lists that exist and are stale
// are rebuilt. With -2 text is refused as with 0, while -1 lets it through.
SInt16 GetListOfLists(TokenValue** one, TokenValue* oneBuffer, SInt16* oneLen, char* token, SInt16 type,
                      SInt16* count1, GrabRec* inRec, SInt16 init, SInt16 getInfo) {
  SInt16 mode = init == -2 ? 0 : init;
  if (!FullGetListOfLists(one, nullptr, oneBuffer, nullptr, oneLen, nullptr, token, type, count1, nullptr, inRec,
                          mode, 0, getInfo))
    return 0;
  for (SInt16 k = 0; k < *oneLen; k++) {
    TokenValue& v = (*one)[k];
    // Text values, which a mode of -1 allows, stay in the array untouched.
    if (v.flags != reference_tok_info) continue;
    EntryRef* ref = v.result.ref;
    if (!ValidateRef(ref)) continue;
    EntryType* entry = ref->entry;
    if (init > 0) {
      if (ref->b.type == LIST_REFERENCE) continue;
      if (!entry->listInfo || !SameListVersions(entry->listInfo->vm, ref)) {
        if (!InitializeList(ref, 1)) return ListsFailed(one, oneLen, oneBuffer);
      }
      // Read again, because `InitializeList` may just have created it.
      ListInfoType* info = entry->listInfo;
      if (!info) return ListsFailed(one, oneLen, oneBuffer);
      EntryRef* listRef = MakeEntryRef(entry, ref, ref->owner, LIST_REFERENCE);
      if (!listRef) return ListsFailed(one, oneLen, oneBuffer);
      // The view selects as the list does, inside a crossing too.
      listRef->special.listDef = {info->size, info->offset, info->access, info->accessMod, info->accessData};
      v.result.ref = listRef;
    } else if (entry->listInfo && !SameListVersions(entry->listInfo->vm, ref)) {
      if (!InitializeList(ref, 0)) return ListsFailed(one, oneLen, oneBuffer);
    }
  }
  return 1;
}

// Delivers one value in the form the flags ask for; a null `in_pNum` means the first. It returns 0
// only for a reference that was not requested.
SInt16 TokenValueToGrabRec(TokenValue* vals, SInt16* in_pNum, GrabRec* theRec, SInt16 copyInfo,
                           InheritRec* /*ignored*/) {
  TokenValue& v = vals[in_pNum ? *in_pNum : 0];
  switch (v.flags) {
    case reference_tok_info:
      if (!(ssf->specFlag & (kSpecReference | kSpecReferenceOrText))) {
        ConfigErr = DirAccess;
        if (!(flagMask[0] & kQuietCantReadValue)) ReportEntryError(__cfs_CEDS, theRec->from);
        return 0;
      }
      // A reference travels through `gf`; `theRec->result` and `theRec->number` are left as they
      // were.
      gf.directReferenceFound = 1;
      gf.directReference = v.result.ref;
      break;
    case number_tok_info:
      if (ssf->getNumber) {
        theRec->number = v.result.number;
      } else {
        ConfigNumberToString(v.result.number, theRec->infbuf);
        theRec->result = inftext(theRec->infbuf);
        theRec->isLit = 0;
      }
      break;
    default:
      if (ssf->getNumber) {
        theRec->number = ReadFloat(v.result.string);
      } else if (!v.shouldFree) {
        // This text is lent, not copied, so the result is good only as long as the text it points
        // at. Text the value owns goes through `infbuf` below, as it may be released with the
        // value before the result is read.
        theRec->isLit = 1;
        theRec->result = v.result.string;
      } else {
        theRec->isLit = 0;
        infstrcpy(theRec->infbuf, v.result.string ? v.result.string : "");
        theRec->result = inftext(theRec->infbuf);
      }
      break;
  }
  // The record's old address is dropped even when the value has none, so it cannot be taken for
  // this value's. A new one is a copy, and each side frees its own.
  if (theRec->address) {
    TokAddrFree(theRec->address);
    theRec->address = nullptr;
  }
  if (v.address) {
    theRec->address = TokAddrMalloc();
    if (theRec->address) *theRec->address = *v.address;
  }
  if (copyInfo && theRec->info) {
    TokInfo* info = theRec->info;
    if (v.info.refs) {
      InheritRec* old = info->refs;
      // The value keeps its chain, so a share is taken for the join before `AppendInheritRecs`
      // runs.
      UntrashInherit(v.info.refs);
      info->refs = AppendInheritRecs(v.info.refs, old);
      // The join took its own share of the old chain.
      if (old) FreeInherit(old);
    }
    if (v.info.versions) {
      // Version markers are not expected on a value: this is reported, and they are still joined
      // like the chain above.
      ProgramError("TokenValueToGrabRec", 18);
      VersionMarker* old = info->versions;
      UntrashVersionMarkers(v.info.versions);
      info->versions = AppendVersionMarkers(v.info.versions, old);
      if (old) FreeVersionMarkers(old);
    }
  }
  return 1;
}

// Writes the result of a modifying operation back into the token the value came from. A value
// without an address is passed over silently, while a negative index is reported as a token that
// cannot be set.
void TransferResultsToAddress(TokenValue* val, GrabRec* theRec) {
  if (!val || !val->address) return;
  if (val->address->index < 0) {
    ConfigErr = CantSetTok;
    if (!(flagMask[0] & kQuietCantSetToken)) ReportEntryError(__cfs_ILLA, theRec->from);
    return;
  }
  char number[256];
  char* text = theRec->result;
  if (ssf->getNumber) {
    // The token stores text, so a number is printed first; 2.5 is written as "2.500000".
    std::snprintf(number, sizeof number, "%f", static_cast<double>(theRec->number));
    text = number;
  }
  if (!text) return;
  // The value may point at the very token text that the write releases,
  // and the evaluator reads it again for the next combination.
  if (val->flags == string_tok_info && !val->shouldFree && val->result.string) {
    if (char* own = DuplicateString(val->result.string)) {
      val->result.string = own;
      val->shouldFree = 1;
    }
  }
  // The editing interface may change the address it is handed; the value
  // keeps its own.
  TokAddrRec at = *val->address;
  // The text may lie in the local `number` or in the record's buffer, both reused later, so
  // `CopyForToken` gives the token its own copy.
  SpecSetATok(&at, text, tLit, CopyForToken);
  // The flag keeps the highest kind seen, so it is raised here but not lowered.
  if (scriptOperationsFlag < OP_ENTRY_CHANGE) scriptOperationsFlag = OP_ENTRY_CHANGE;
}

// Splits exactly two values into a reference and a 16-bit number. The first may be a reference or
// a text to resolve, or goes through `GetList` if `getList` is set. On failure `*ref` is null,
// `*num` is unchanged and the error is reported.
int GetRefAndNum(TokenValue* vals, SInt16 count, EntryRef** ref, SInt16* num, EntryRef* from,
                 SInt16 getList) {
  *ref = nullptr;
  if (count == 2 && vals) {
    if (getList) {
      *ref = GetList(vals, 0, 1, from, 0);
    } else if (vals[0].flags == reference_tok_info) {
      *ref = vals[0].result.ref;
    } else if (vals[0].flags == string_tok_info && vals[0].result.string) {
      *ref = ResolveRef(vals[0].result.string, 0, nullptr, from);
    }
    if (*ref) {
      *num = ClampToShort(GetFloatFromValues(vals, 1));
      return 1;
    }
  }
  ReportEntryError(__cfs_IARR, from);
  return 0;
}

// The second value must already be text; a number is refused, not printed. `*str` points into
// `vals`, so it must not be used after they are released.
int GetRefAndString(TokenValue* vals, SInt16 count, EntryRef** ref, char** str, EntryRef* from) {
  *ref = nullptr;
  *str = nullptr;
  if (count == 2 && vals && vals[1].flags == string_tok_info) {
    if (vals[0].flags == reference_tok_info)
      *ref = vals[0].result.ref;
    else if (vals[0].flags == string_tok_info && vals[0].result.string)
      *ref = ResolveRef(vals[0].result.string, 0, nullptr, from);
    if (*ref) {
      *str = vals[1].result.string;
      return 1;
    }
  }
  ReportEntryError(__cfs_IASR, from);
  return 0;
}

// Text is read by its leading number, so "12abc" counts as 12 and "abc" as 0; a reference counts
// as 0.
float GetFloatFromValues(TokenValue* info, SInt16 which) {
  TokenValue& v = info[which];
  if (v.flags == number_tok_info) return v.result.number;
  if (v.flags == reference_tok_info) return 0.0f;
  return ReadFloat(v.result.string);
}

// Searches the entry of `from`, then those of its owners, so the nearest label wins. The return
// value tells only whether a label was found; whether it gave a value is in `*result`, which stays
// unset when 0 is returned.
SInt16 GetLabelValue(EntryRef* from, char* token, SInt16* which, GrabRec* theRec, SInt16* result) {
  for (EntryRef* at = from; at; at = at->owner) {
    EntryType* entry = at->entry;
    if (!entry || !entry->types) continue;
    // Counts labels, not tokens: in an entry of literal, label, literal, label the last one has
    // `t` 1, though its token index is 3.
    SInt16 t = 0;
    for (SInt16 i = 0; entry->types[i] != 0; i++) {
      if ((entry->types[i] & kTokenCodeMask) != tLabel) continue;
      if (entry->tokens[i] && stricmp_2(entry->tokens[i], token) == 0) {
        // A carried reference stands for another one, so the label's value is read through `This`.
        EntryRef* r = at->b.carried ? at->This : at;
        *result = ItemToTokRef(r, t, which, theRec, -1);
        return 1;
      }
      t++;
    }
  }
  return 0;
}
