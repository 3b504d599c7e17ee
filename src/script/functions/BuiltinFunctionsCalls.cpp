// User functions: the inline entry of a call (by reference, or with its
// values frozen when inline entries are evaluated by value), a function
// applied to one value, and an entry read as a function through its result
// attribute, an extension, or its own and carried values.
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "script/functions/BuiltinFunctions.h"
#include "script/functions/ExtensionHooks.h"
#include "script/model/QuietReads.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "script/model/VersionMarkers.h"
#include "script/model/ZYMxConfigProto.h"
#include "script/read/EntryRefs.h"
#include "script/values/AttribLocation.h"
#include "script/values/Evaluator.h"
#include "script/values/OperandGetters.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuePools.h"

namespace {

// The four letters are packed with X in the highest byte, giving 0x58524553. ReadAsFunction passes
// this as the default message code, alongside the message text or null.
constexpr SInt32 kXRES = (SInt32{'X'} << 24) | (SInt32{'R'} << 16) | (SInt32{'E'} << 8) | SInt32{'S'};
// Sizes both the module name and the message buffers in ReadAsFunction, so a text longer than 255
// characters is cut there.
constexpr SInt32 kModuleNameSize = 256;

// Releases values this routine owns on every way out.
struct OwnedValues {
  TokenValue* values = nullptr;
  SInt16 count = 0;
  // Zero while the values still belong to an entry. The extension call gets the addresses of all
  // three fields and may replace them, so the destructor goes by what they hold at the end.
  SInt16 owned = 0;
  ~OwnedValues() {
    if (owned && values) FreeToks(values, count);
  }
};

// The entry a name part's value designates, looked up without messages.
EntryRef* SilentRef(TokenValue* val, EntryRef* from) {
  if (!val) return nullptr;
  // A value that is already a reference is returned as it is; only a text needs a lookup.
  if (val->flags == reference_tok_info) return val->result.ref;
  if (val->flags != string_tok_info || !val->result.string) return nullptr;
  EntryRef* g = nullptr;
  {
    QuietReads quiet(kQuietEntryNotFound);
    g = ResolveRef(val->result.string, 0, nullptr, from);
  }
  // A name that matches no entry is a normal outcome here, so only that error is cleared; any
  // other code stays set for the caller.
  if (ConfigErr == RefFailed) ConfigErr = 0;
  return g;
}

// The first token of `entry` that computes something.
bool HasComputedToken(EntryType* entry) {
  // Literals, null, comment, modifier and label tokens read the same now or later. An entry
  // holding nothing else gains nothing from freezing, so MakeInlineRef then takes the by-reference
  // path.
  if (!entry || !entry->types) return false;
  for (SInt16 i = 0; entry->types[i] != 0; i++) {
    SInt16 code = static_cast<SInt16>(entry->types[i] & kTokenCodeMask);
    if (code != tLit && code != tBrackLit && code != tNull && code != tComment && code != tModifier &&
        code != tLabel)
      return true;
  }
  return false;
}

// Makes `r` carry a duplicate of the function `function`, with its flags.
void CarryFunction(EntryRef* r, EntryRef* function) {
  EntryRef* t = DuplicateReference(function, r);
  // Stored before the null test, so a failed duplication leaves a null carry rather than an old
  // pointer.
  r->special.inline_entry.carry = t;
  if (!t) return;
  t->b.carried = 1;
  // ReadAsFunction tests these bits on the outer reference before it looks for an attribute.
  // Without merging them, a result attribute that only the carried function has would be skipped.
  r->b.result = static_cast<UInt16>(r->b.result | t->b.result);
  r->b.xres = static_cast<UInt16>(r->b.xres | t->b.xres);
  r->b.labels = static_cast<UInt16>(r->b.labels | t->b.labels);
}

// The record of a by-value inline entry: a copy of the compiled entry
// whose single token holds the values frozen now.
EntryRef* FrozenInline(InlineType* inline_entry, TokenValue* val, EntryRef* g, GrabRec* inRec) {
  InlineEntryType* inl = InlineEntryMalloc();
  if (!inl) return nullptr;
  std::memset(static_cast<void*>(inl), 0, sizeof *inl);
  inl->entry = *inline_entry->entry;
  // The copy starts without list information, so it does not share the compiled entry's selection
  // state.
  inl->entry.listInfo = nullptr;
  inl->entry.name = nullptr;
  // The reference starts as a regular one over the still unchanged copy, because the values are
  // read through it below. Only afterwards are its tokens replaced and its type turned to inline.
  EntryRef* r = MakeEntryRef(&inl->entry, inRec->from ? inRec->from->This : nullptr, inRec->from, REG_REFERENCE);
  if (!r) {
    InlineEntryFree(inl);
    return nullptr;
  }
  {
    SavedFlags flags;
    ssf->specFlag = kSpecReferenceOrText;
    // A one-parameter list: every value of r.
    UnaryOpType all{reinterpret_cast<char*>(r), tLitDirect};
    // The second element, with null and 0, ends the parameter list.
    UnaryOpType params[2] = {{reinterpret_cast<char*>(&all), tRef}, {nullptr, 0}};
    TokenValue* values = nullptr;
    SInt16 len = 0, c1 = 0, c2 = 0;
    SInt16 ok = GetListOfUnknowns(0, &values, nullptr, nullptr, nullptr, &len, nullptr,
                                  reinterpret_cast<char*>(params), tRefFunc, &c1, &c2, inRec,
                                  inRec->info ? 1 : 0, 0);
    if (ok && values) {
      inl->types[0] = tTokenList;
      inl->types[1] = 0;
      inl->tokens = values;
      inl->count = len;
      SetTVNonRoot(values);
    } else {
      // With no values the entry gets an empty type list, so it reads as an entry without tokens.
      inl->types[0] = 0;
      inl->tokens = nullptr;
      inl->count = 0;
    }
  }
  // The token's data begins at the count, with the values pointer following as in TokenListDatum;
  // ReadAsFunction reads it by those offsets, so the two fields must keep that layout. These
  // pointers lead into the record itself, so it must not be moved while the reference lives.
  inl->tokensPtr = reinterpret_cast<char*>(&inl->count);
  inl->entry.tokens = &inl->tokensPtr;
  inl->entry.types = inl->types;
  inl->keep = 1;
  r->b.type = INLINE_REFERENCE;
  r->dispose = 1;
  GiveInlineSource(r, inline_entry->entry);
  r->special.inline_entry.carry = nullptr;
  if (g && g->entry && g->entry->name) {
    inl->entry.name = g->entry->name;
  } else if (val && val->flags == string_tok_info && val->result.string) {
    // The text is copied into the record because the frozen entry can outlive the value that named
    // it.
    nstrcpy(inl->inlineName, val->result.string, sizeof inl->inlineName);
    inl->inlineName[sizeof inl->inlineName - 1] = 0;
    inl->entry.name = inl->inlineName;
  } else {
    inl->entry.name = const_cast<char*>(ScriptKeyword(__DEFAULT_INLINE_NAME));
  }
  return r;
}

}  // namespace

EntryRef* MakeInlineRef(InlineType* inline_entry, TokenValue* val, GrabRec* inRec) {
  if (!inline_entry || !inline_entry->entry) return nullptr;
  EntryRef* g = SilentRef(val, inRec->from);
  EntryType* compiled = inline_entry->entry;
  // The name is written into the shared compiled entry, so each call replaces the previous one. A
  // text marked shouldFree is not used, since the entry would keep a pointer to it after its
  // release; the default name is taken instead.
  if (g && g->entry && g->entry->name)
    compiled->name = g->entry->name;
  else if (val && val->flags == string_tok_info && !val->shouldFree && val->result.string)
    compiled->name = val->result.string;
  else
    compiled->name = const_cast<char*>(ScriptKeyword(__DEFAULT_INLINE_NAME));

  EntryRef* r;
  // Values are frozen only when the entry computes something and by-value mode is on; otherwise
  // the reference reads the compiled entry itself.
  if (!HasComputedToken(compiled) || callByValueInline == 0) {
    r = MakeEntryRef(compiled, inRec->from ? inRec->from->This : nullptr, inRec->from, INLINE_REFERENCE);
    if (!r) return nullptr;
    r->dispose = 0;
    r->special.inline_entry.carry = nullptr;
  } else {
    r = FrozenInline(inline_entry, val, g, inRec);
    if (!r) return nullptr;
  }
  if (g) CarryFunction(r, g);
  else r->special.inline_entry.carry = nullptr;
  return r;
}

SInt16 DoApply(EntryRef* in_ref, TokenValue* value, SInt16* which, GrabRec* theRec) {
  if (!in_ref || !value) return 0;
  InlineEntryType* inl = InlineEntryMalloc();
  if (!inl) return 0;
  std::memset(static_cast<void*>(inl), 0, sizeof *inl);
  TokenValue* copy = TVAlloc(static_cast<SInt32>(sizeof(TokenValue)));
  if (!copy) {
    InlineEntryFree(inl);
    return 0;
  }
  SetTVNonRoot(copy);
  *copy = *value;
  if (copy->info.refs) UntrashInherit(copy->info.refs);
  // The markers stay with the caller's value.
  copy->info.versions = nullptr;
  // The address record is duplicated so that the copy and the caller's value do not share one.
  if (copy->address) {
    TokAddrRec* address = TokAddrMalloc();
    if (address) *address = *copy->address;
    copy->address = address;
  }
  // The structure copy took over the shouldFree mark, so clearing it here leaves one owner of the
  // text. The early returns above come before this, and there the caller still owns it.
  value->shouldFree = 0;

  EntryType& e = inl->entry;
  e.name = const_cast<char*>(ScriptKeyword(__APPLY_ENTRY_NAME));
  e.attribs = nullptr;
  e.flags.all = 0;
  e.line = -1;
  e.listInfo = nullptr;
  std::memset(e.version, 0, sizeof e.version);
  e.owner = theRec->from ? theRec->from->entry : nullptr;
  inl->source = nullptr;
  inl->keep = 1;
  inl->count = 1;
  inl->tokens = copy;
  inl->types[0] = tTokenList;
  inl->types[1] = 0;
  inl->tokensPtr = reinterpret_cast<char*>(&inl->count);
  e.tokens = &inl->tokensPtr;
  e.types = inl->types;

  EntryRef* r = MakeEntryRef(&e, theRec->from ? theRec->from->This : nullptr, theRec->from, INLINE_REFERENCE);
  if (!r) {
    // The text now belongs to the copy, so it is released with it.
    FreeToks(copy, 1);
    InlineEntryFree(inl);
    return 0;
  }
  r->dispose = 1;
  // The argument is the entry's own token and the function is what it carries, so the read below
  // finds the function's result attribute through the merged bits.
  CarryFunction(r, in_ref);
  SInt16 result = ReadAsFunction(r, which, theRec);
  // The carried duplicate is reached through the outer reference, so it is released first.
  FreeRef(r->special.inline_entry.carry);
  FreeRef(r);
  return result;
}

SInt16 ReadAsFunction(EntryRef* ref, SInt16* which, GrabRec* theRec) {
  if (!ref) return 0;
  // The bit only says that a lookup is worthwhile. If the attribute is not found, the error is
  // cleared and the next source is tried; once found, its answer is final, even 0.
  if (ref->b.result) {
    EntryRef* attrib = nullptr;
    {
      QuietReads quiet(kQuietAttribNotFound);
      attrib = LocateAttrib(ref, ScriptKeyword(__RESULT));
    }
    if (attrib) return GrabTok(attrib, which, theRec);
    if (ConfigErr == AttribNotFound) ConfigErr = 0;
  }
  if (ref->b.xres) {
    EntryRef* attrib = nullptr;
    {
      QuietReads quiet(kQuietAttribNotFound);
      attrib = LocateAttrib(ref, ScriptKeyword(__EXT_RESULT));
    }
    if (attrib) {
      char name[kModuleNameSize];
      char message[kModuleNameSize];
      bool hasMessage = false;
      OwnedValues args;
      {
        // The attribute reads run with cleared flags, so a caller's getAllFlag does not affect
        // them; that flag is consulted again after this block.
        SavedFlags flags;
        *ssf = SaveStateFlags{};
        char* module = GetATokWithInfoAndVersions(attrib, 0, nullptr, nullptr);
        if (!module) return 0;
        // Copied before the message is read, so that the second read cannot change the name.
        std::snprintf(name, sizeof name, "%s", module);
        char* msg = nullptr;
        {
          QuietReads quiet(kQuietAttribNotFound);
          msg = GetAttribTok(attrib, ScriptKeyword(__EXT_R_MSG), 0);
        }
        if (ConfigErr == AttribNotFound) ConfigErr = 0;
        if (msg) {
          std::snprintf(message, sizeof message, "%s", msg);
          hasMessage = true;
        }
        EntryType* entry = ref->entry;
        // A single token list with nothing carried already holds evaluated values, as DoApply
        // builds it. They are passed in place, without being read again, and stay the entry's
        // property.
        if (entry && entry->types && entry->types[0] == tTokenList && entry->types[1] == 0 &&
            NoTokensInCarried(ref)) {
          SInt16 count = 0;
          TokenValue* values = nullptr;
          std::memcpy(&count, entry->tokens[0], sizeof count);
          std::memcpy(&values, entry->tokens[0] + offsetof(TokenListDatum, tokens), sizeof values);
          args.values = values;
          args.count = count;
          args.owned = 0;
        } else {
          args.values = GetToksAndRefsWithVersions(ref, &args.count, nullptr);
          args.owned = 1;
          if (args.count <= 0) return 0;
        }
        if (!extensionHooks.CallExtResult(name, hasMessage ? message : nullptr, kXRES, &args.values,
                                          &args.count, &args.owned, theRec->from))
          return 0;
      }
      // The position runs on across sources. With 3 values and position 5, it becomes 2 and 0 is
      // returned, so the caller continues at the third value of whatever follows.
      if (*which >= args.count) {
        *which = static_cast<SInt16>(*which - args.count);
        return 0;
      }
      SInt16 o = *which;
      *which = 0;
      SInt16 copyInfo = theRec->info ? 1 : 0;
      if (!ssf->getAllFlag) return TokenValueToGrabRec(args.values, &o, theRec, copyInfo, nullptr);
      InheritRec* prev = theRec->info ? theRec->info->refs : nullptr;
      // When all values are wanted, each one from the position on is pushed as its own result, and
      // the 0 after the loop means none is left to deliver. A value that cannot be converted is
      // skipped; a refused push ends the loop.
      for (SInt16 k = o; k < args.count; k++) {
        if (!TokenValueToGrabRec(args.values, &k, theRec, copyInfo, nullptr)) continue;
        if (!PushOneResult(theRec, nullptr, prev)) break;
      }
      return 0;
    }
    if (ConfigErr == AttribNotFound) ConfigErr = 0;
  }
  return GrabTok(ref, which, theRec);
}

// A reference that is not inline, or carries nothing, counts as having no carried tokens.
// Otherwise the whole chain must be empty: if A carries an empty B and B carries C with one token,
// the answer is 0.
SInt16 NoTokensInCarried(EntryRef* ref) {
  if (!ref || ref->b.type != INLINE_REFERENCE) return 1;
  EntryRef* carried = ref->special.inline_entry.carry;
  if (!carried) return 1;
  EntryType* entry = carried->entry;
  bool empty = !entry || !entry->types || entry->types[0] == 0;
  return empty && NoTokensInCarried(carried) ? 1 : 0;
}
