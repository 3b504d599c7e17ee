// Delivering messages to modules: one call with its hold and cancel entry,
// sends to one ID and the two broadcasts, direct calls, 'SMSG' searches,
// binding procedures into slots and building message tables.
#include "runtime/extensions/ExtensionMessages.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/ErrorRecovery.h"
#include "runtime/extensions/ExtensionGlobals.h"
#include "runtime/extensions/ExtensionRegistry.h"

namespace {

// Delivers a message code and its data to one module, or to the registry's records in turn for the
// two broadcast IDs. The senders all go through SendSizedDataToQORXInGroup, which picks SendToOne
// or Broadcast; both end in CallQORXCode, which runs the module's table rows for the code and
// turns to its main only when no row matched. A nonzero result is the ID of a module that handled
// the message. Direct calls also depend on g_sArgCount, which must be set just before the call and
// is cleared once a procedure has run. The other functions search for message codes, look up
// procedures and build the tables that delivery reads.
constexpr SInt32 kDirectBlockSize = 50;
// Rows of one code called in a single delivery without re-reading the
// table; more are read from the table as they come.
constexpr int kKeptRows = 16;

// The hold a call puts on its module. A cancel that unwinds the call takes
// it back through the cancel stack, before the frames unwind; any other
// way out takes it back here.
struct CallHold {
  QORX* rec;
  bool pushed = false;
  bool released = false;

  static void UnsecureCalledQORX(LogicalAddress info) {
    auto* hold = static_cast<CallHold*>(info);
    --hold->rec->secured;
    // Tells the destructor that the count has already been lowered; otherwise a cancelled call
    // would lower it twice.
    hold->released = true;
  }

  explicit CallHold(QORX* r) : rec(r) {
    ++rec->secured;
    if (CanDoCancel()) {
      PushCancelProc(UnsecureCalledQORX, this);
      pushed = true;
    }
  }
  ~CallHold() {
    if (released) return;
    if (pushed && CancelProcList && CancelProcList->count > 0) {
      const auto last = static_cast<SInt16>(CancelProcList->count - 1);
      auto* top = static_cast<CancelRecord*>(GetFromList(CancelProcList, last));
      // Nested calls push the same procedure, so the `info` pointer must match as well before the
      // entry is popped. An entry on top that belongs to someone else is left alone.
      if (top->proc == UnsecureCalledQORX && top->info == this) PopCancelProc();
    }
    --rec->secured;
  }
  // The cancel stack holds this object's address, so it must stay where it was built.
  CallHold(const CallHold&) = delete;
  CallHold& operator=(const CallHold&) = delete;
};

QORXArg ArgAt(const void* block, int i) {
  QORXArg value;
  // Copied byte by byte, so the block needs no particular alignment, but it must hold at least i +
  // 1 arguments.
  std::memcpy(&value, static_cast<const char*>(block) + i * sizeof(QORXArg), sizeof value);
  return value;
}

// The cast must agree with how the procedure was written: the argument count comes from the
// caller, and nothing in the table records it.
void CallDirect(QORXProc proc, void* block, int argc) {
  switch (argc) {
    case 2:
      reinterpret_cast<QORXDirectProc2>(proc)(ArgAt(block, 0), ArgAt(block, 1));
      break;
    case 3:
      reinterpret_cast<QORXDirectProc3>(proc)(ArgAt(block, 0), ArgAt(block, 1), ArgAt(block, 2));
      break;
    case 4:
      reinterpret_cast<QORXDirectProc4>(proc)(ArgAt(block, 0), ArgAt(block, 1), ArgAt(block, 2), ArgAt(block, 3));
      break;
    default:
      reinterpret_cast<QORXDirectProc1>(proc)(ArgAt(block, 0));
      break;
  }
}

// Two, three or four arguments as asked; any other count is one.
int DirectArgCount(int count) { return count >= 2 && count <= 4 ? count : 1; }

bool IsBroadcast(SInt32 ID) { return ID == kQORXFirstTaker || ID == kQORXEveryTaker; }

SInt32 SendToOne(SInt32 ID, SInt32 group, SInt16 mustBeLoaded, SInt32 msg, SInt16 dataSpecifier, void* data,
                 SInt32 size, SInt16 passDirect) {
  QORX* rec = LoadQORXProc(nullptr, ID, mustBeLoaded ? 0 : 1, 0);
  if (!rec) return 0;
  // A resource module never loaded has no main to call.
  if (rec->source == RSRC && !rec->main) {
    QORXerror = pe_not_loaded;
    return 0;
  }
  // Group 0 means any group.
  if (group && !QORXRecordInGroup(rec, group)) {
    QORXerror = pe_wrong_group;
    return 0;
  }
  return CallQORXCode(rec, msg, dataSpecifier, data, size, passDirect);
}

SInt32 Broadcast(SInt32 ID, SInt32 group, SInt16 mustBeLoaded, QORXKeepLookingProc keepLooking, SInt32 msg,
                 SInt16 dataSpecifier, void* data, SInt32 size, SInt16 passDirect) {
  if (!Extensions) {
    QORXerror = pe_unknown;
    return 0;
  }
  QORXerror = pe_no_error;
  const bool firstOnly = ID == kQORXFirstTaker;
  SInt32 result = 0;
  // The first pass asks modules whose `secured` is 0 or more; the second, left out when
  // mustBeLoaded is set, loads the others one at a time and asks them.
  for (int pass = 1; pass <= (mustBeLoaded ? 1 : 2); ++pass) {
    for (SInt16 i = 0; i < Extensions->count; ++i) {
      QORX* rec = QORXAt(i);
      if ((pass == 1) != (rec->secured >= 0)) continue;
      if (group && !QORXRecordInGroup(rec, group)) continue;
      if (pass == 2 && !LoadQORXRecord(rec)) continue;
      SInt32 answer = CallQORXCode(rec, msg, dataSpecifier, data, size, passDirect);
      if (!answer) {
        // A module loaded only to be asked is shut down again if it does not take the message; one
        // that takes it stays loaded.
        if (pass == 2) DeinitializeQORX(rec);
        continue;
      }
      // Later answers replace earlier ones: if modules 5 and 9 both take an every-taker broadcast,
      // the result is 9.
      result = answer;
      // `keepLooking` judges the data block after an answer; a true result carries a first-taker
      // search on to the next module.
      if (firstOnly && !(keepLooking && keepLooking(data))) return result;
    }
  }
  QORXerror = result ? pe_no_error : pe_bad_message;
  return result;
}

}  // namespace

SInt32 CallQORXCode(QORX* rec, SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 size, SInt16 passDirect) {
  bool handled = false;
  {
    CallHold hold(rec);
    // Read once, before any procedure runs, because `run` clears the global after the first direct
    // call and a second row would then get a single argument.
    const int argc = DirectArgCount(g_sArgCount);
    // The rows are taken before any runs: a procedure may free or grow
    // the table it came from.
    QORXProc kept[kKeptRows];
    int keptCount = 0;
    const CodeFuncPair* rest = nullptr;
    for (const CodeFuncPair* row = rec->funcs; row && row->msgCode; ++row) {
      if (row->msgCode != msg || !row->Func) continue;
      if (keptCount == kKeptRows) {
        rest = row;
        break;
      }
      kept[keptCount++] = row->Func;
    }
    auto run = [&](QORXProc proc) {
      handled = true;
      if (!passDirect) {
        // A block procedure receives the module's ID but not the message code, so one that serves
        // several codes cannot tell them apart from its arguments.
        reinterpret_cast<QORXBlockProc>(proc)(dataSpecifier, data, rec->ID);
        return;
      }
      // Restoring the block after each procedure gives every row the same input and leaves the
      // caller's bytes as they were. With size 0 nothing is saved, and changes to the block stay.
      std::vector<char> saved;
      if (size > 0) saved.assign(static_cast<char*>(data), static_cast<char*>(data) + size);
      CallDirect(proc, data, argc);
      g_sArgCount = 0;
      if (size > 0) std::memcpy(data, saved.data(), saved.size());
    };
    for (int k = 0; k < keptCount; ++k) run(kept[k]);
    for (const CodeFuncPair* row = rest; row && row->msgCode; ++row)
      if (row->msgCode == msg && row->Func) run(row->Func);
    // A row that ran counts as handled whatever it did; main instead has to answer nonzero to
    // claim the message.
    if (!handled && rec->main) handled = rec->main(msg, dataSpecifier, data, rec->ID) != 0;
  }
  if (handled) return rec->ID;
  QORXerror = pe_bad_message;
  return 0;
}

SInt32 SendSizedDataToQORXInGroup(SInt32 ID, SInt32 group, SInt16 mustBeLoaded, QORXKeepLookingProc keepLooking,
                                  SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 size, SInt16 passDirect) {
  FrozenExtensions frozen;
  if (IsBroadcast(ID))
    return Broadcast(ID, group, mustBeLoaded, keepLooking, msg, dataSpecifier, data, size, passDirect);
  return SendToOne(ID, group, mustBeLoaded, msg, dataSpecifier, data, size, passDirect);
}

SInt32 SendQORXInGroup(SInt32 ID, SInt32 group, SInt16 mustBeLoaded, SInt32 msg, SInt16 dataSpecifier,
                       void* data) {
  return SendSizedDataToQORXInGroup(ID, group, mustBeLoaded, nullptr, msg, dataSpecifier, data, 0, 0);
}

SInt32 CallQORXWithArgs(SInt32 ID, SInt32 msg, SInt16 dataSpecifier, const QORXArg* args, int count) {
  alignas(QORXArg) char block[kDirectBlockSize] = {};
  // The count asked for may exceed what `args` holds: with g_sArgCount 3 and count 2, two are
  // copied and the procedure gets 0 as its third from the zeroed block.
  const int n = std::min(DirectArgCount(g_sArgCount), count);
  if (n > 0) std::memcpy(block, args, static_cast<size_t>(n) * sizeof(QORXArg));
  return SendSizedDataToQORXInGroup(ID, 0, 1, nullptr, msg, dataSpecifier, block, 0, 1);
}

// True while the code is still 0, so a module that answers without supplying one does not end the
// search.
SInt16 keepLookingForMsgCode(void* data) { return static_cast<GetMsgCodeStruct*>(data)->msgCode == 0; }

SInt32 GetQORXInGroupMessageCode(SInt32 ID, SInt32 group, const char* name, SInt32* code) {
  // One code is wanted, so an every-taker request becomes a first-taker one that stops at the
  // first module supplying a code.
  if (ID == kQORXEveryTaker) ID = kQORXFirstTaker;
  StringMsgData ask{const_cast<char*>(name), 0};
  SInt32 answered = SendSizedDataToQORXInGroup(ID, group, 0, keepLookingForMsgCode, kQORXStringMessage, 0, &ask,
                                               sizeof ask, 0);
  if (!answered) return 0;
  if (code) *code = ask.msgCode;
  return ask.msgCode ? answered : 0;
}

// Replaces each code in `msgCodes` with the first procedure found for it, or null. A module
// without a table leaves the codes in place and gives 0 unless count is 0, so the entries are to
// be used as procedures only after a result of 1.
SInt16 FillInFunctionList(SInt32 ID, QORXArg* msgCodes, SInt16 count) {
  FrozenExtensions frozen;
  QORX* rec = LoadQORXProc(nullptr, ID, 1, 0);
  if (!rec) return 0;
  if (rec->funcs) {
    for (SInt16 i = 0; i < count; ++i) {
      const SInt32 code = static_cast<SInt32>(msgCodes[i]);
      QORXProc found = nullptr;
      for (const CodeFuncPair* row = rec->funcs; row->msgCode && !found; ++row)
        if (row->msgCode == code && row->Func) found = row->Func;
      msgCodes[i] = reinterpret_cast<QORXArg>(found);
      if (!found) QORXerror = pe_bad_message;
    }
  }
  return QORXerror == pe_no_error && (rec->funcs || count == 0) ? 1 : 0;
}

// Appends code and procedure pairs up to a code of 0 or the end of the list. With values {5, p, 6,
// q, 0} and a table of one row, pairs is 2 and old is 1: room is made for 4 rows, the new ones go
// to 1 and 2, and the end row to 3.
CodeFuncPair* CreateFunctionTableFromList(CodeFuncPair* table, const QORXArg* values, int count) {
  int pairs = 0;
  while (2 * pairs < count && static_cast<SInt32>(values[2 * pairs]) != 0) ++pairs;
  if (pairs == 0) return nullptr;
  int old = 0;
  if (table)
    while (table[old].msgCode) ++old;
  const auto bytes = static_cast<SInt32>((old + pairs + 1) * sizeof(CodeFuncPair));
  auto* grown = reinterpret_cast<CodeFuncPair*>(table ? Realloc(reinterpret_cast<Ptr>(table), bytes) : Malloc(bytes));
  // The failure has been reported; a table that could not grow keeps its rows.
  if (!grown) return table;
  for (int k = 0; k < pairs; ++k) {
    grown[old + k].msgCode = static_cast<SInt32>(values[2 * k]);
    // An odd count leaves the last code without a partner; it gets a null procedure, which
    // delivery and lookup skip.
    grown[old + k].Func = 2 * k + 1 < count ? reinterpret_cast<QORXProc>(values[2 * k + 1]) : nullptr;
  }
  // The first new row overwrote the old end row, and every walk over a table stops only at a code
  // of 0.
  grown[old + pairs] = CodeFuncPair{0, nullptr};
  return grown;
}

void InitAllTables(void*) {}
