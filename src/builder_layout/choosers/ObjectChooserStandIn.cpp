// Stand-in until the object chooser lands: a non-modal chooser is a plain
// window with a procedure record whose close procedure is CloseObjectList;
// a modal one takes its choice from a script tests set (rows by index into
// the list's references, an empty choice for Cancel).
#include <deque>
#include <string>
#include <vector>

#include "builder_layout/choosers/ObjectChooser.h"
#include "builder_layout/choosers/ObjectChooserStandIn.h"
#include "foundations/messages/WindowRegistry.h"
#include "script/model/TokenValue.h"
#include "script/values/TokenRead.h"

namespace object_chooser_test {
std::deque<std::vector<short>>& ScriptedChoices() {
  static std::deque<std::vector<short>> choices;
  return choices;
}
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}
}  // namespace object_chooser_test

WindowPtr OpenObjectList(EntryRef* ref, StringPtr name, SInt32, ObjectSelProc SelectProc, LogicalAddress data,
                         SInt32 icon, short flags, ObjectListFilterProc FilterProc) {
  const std::string title = name ? std::string(reinterpret_cast<char*>(name + 1), name[0]) : "";
  object_chooser_test::Calls().push_back("OpenObjectList(" + title + ", icon " + std::to_string(icon) + ", flags " +
                                         std::to_string(flags) + ")");
  if (flags & ol_Modal) {
    auto& choices = object_chooser_test::ScriptedChoices();
    if (choices.empty()) return nullptr;
    const std::vector<short> rows = choices.front();
    choices.pop_front();
    if (rows.empty()) return nullptr;
    SInt16 n = 0;
    TokenValue* refs = GetRefsWithVersions(ref, &n, nullptr);
    for (short row : rows) {
      if (row < 0 || row >= n) continue;
      SInt32 rowIcon = 0;
      LineDrawProc proc = nullptr;
      if (FilterProc && !FilterProc(refs[row].result.ref, data, nullptr, row, nullptr, &rowIcon, &proc)) continue;
      if (SelectProc) SelectProc(refs[row].result.ref, nullptr, data, Cell{row, 0}, nullptr);
    }
    FreeToks(refs, n);
    return reinterpret_cast<WindowPtr>(intptr_t{-1});
  }
  const Rect bounds{60, 40, 300, 240};
  WindowPtr wind = NewWindow(nullptr, &bounds, name, false, 0, reinterpret_cast<WindowPtr>(intptr_t{-1}), true, 0);
  if (!wind) return nullptr;
  auto* rec = new WindowProcRec{};
  rec->verify = 42;
  rec->CloseProc = CloseObjectList;
  RegisterWindow(wind, rec);
  return wind;
}

short CloseObjectList(WindowPtr wind) {
  object_chooser_test::Calls().push_back("CloseObjectList");
  WindowProcRec* rec = WindowProcs(wind);
  DeregisterWindow(wind);
  delete rec;
  DisposeWindow(wind);
  return 1;
}
