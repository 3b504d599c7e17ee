// The console's calls to a trials builder ('BDEF', 'BSCR', 'BCSR', 'BSCP',
// 'BCSP') arrive in the direct form, every argument pointer-sized. Each
// builder names its five procedures here and gets the message-table rows;
// a procedure that returns nothing answers 0.
#pragma once

#include <type_traits>

#include "platform/base/Types.h"
#include "runtime/extensions/QORX.h"

struct VersionMarker;

namespace trials_console {

template <typename T>
T* As(QORXArg a) {
  return reinterpret_cast<T*>(a);
}

template <typename F>
QORXProc Row(F f) {
  return reinterpret_cast<QORXProc>(f);
}

template <typename R>
QORXArg Answer(R (*f)(SInt16*), QORXArg count) {
  if constexpr (std::is_void_v<R>) {
    f(As<SInt16>(count));
    return 0;
  } else {
    return f(As<SInt16>(count));
  }
}

template <auto GetDef, auto ScriptToConRun, auto ConToScriptRun, auto ScriptToConPr, auto ConToScriptPr>
struct Calls {
  static QORXArg Def(QORXArg info, QORXArg mode, QORXArg vm) {
    return GetDef(As<char>(info), As<char>(mode), As<VersionMarker*>(vm));
  }
  static QORXArg ToConsoleRun(QORXArg count, QORXArg vm) {
    return ScriptToConRun(As<SInt16>(count), As<VersionMarker*>(vm));
  }
  static QORXArg ToConsolePreview(QORXArg count, QORXArg vm) {
    return ScriptToConPr(As<SInt16>(count), As<VersionMarker*>(vm));
  }
  static QORXArg ToScriptRun(QORXArg count, QORXArg) { return Answer(ConToScriptRun, count); }
  static QORXArg ToScriptPreview(QORXArg count, QORXArg) { return Answer(ConToScriptPr, count); }
};

}  // namespace trials_console
