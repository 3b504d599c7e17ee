// The editor's tests: the shell's temporary home and application folder,
// the application's string lists, a headless desktop with the File and
// Edit menus, a scripted file chooser, and helpers that open files in
// editor windows, send keys to them and read their text back. Every
// editor window is closed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "editor/commands/EditorCommands.h"
#include "editor/keys/EditorKeys.h"
#include "editor/keys/EditorUndo.h"
#include "editor/text/EditorFiles.h"
#include "editor/text/TabEncoding.h"
#include "editor/view/EditorView.h"
#include "editor/windows/EditorWindows.h"
#include "platform/clipboard/Scrap.h"
#include "platform/events/KeyLayout.h"
#include "platform/files/FileChooser.h"
#include "platform/menus/MenuBar.h"
#include "shell/ShellFixture.h"
#include "shell/menus/Menus.h"

class EditorTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    LoadApplication();
    StartDesktop();
    SetFileChooser(&chooser);
    for (SInt16 id : {kFileMenu, kEditMenu}) {
      MenuHandle menu = NewMenu(id, PStr(id == kFileMenu ? "File" : "Edit"));
      for (int i = 0; i < 20; ++i) AppendMenu(menu, PStr("item"));
      InsertMenu(menu, 0);
    }
    InitZYMEditor();
    redoUndo = 1;
    lastWasEsc = 0;
    lastWasK = 0;
    outThere = 0;
    ZeroScrap();
  }

  void TearDown() override {
    editor_test::CloseAllEditors();
    FreeUndo();
    editorUndo = nullptr;
    SetFileChooser(nullptr);
    ShellTest::TearDown();
  }

  // A file of the application folder with these bytes.
  std::string Make(const std::string& name, const std::string& bytes) {
    const std::string path = appDir + "/" + name;
    WriteFile(path, bytes);
    return path;
  }
  FileRec In(const std::string& dir, const std::string& name) {
    FileRec rec{};
    SInt16 v = 0;
    SInt32 d = 0;
    EXPECT_EQ(GetPOSIXFolderID(dir, &v, &d), noErr);
    rec.vRefNum = v;
    rec.parID = d;
    std::snprintf(rec.name, sizeof rec.name, "%s", name.c_str());
    return rec;
  }
  FileRec App(const std::string& name) { return In(appDir, name); }
  FSSpec Spec(const std::string& dir, const std::string& name) {
    FSSpec spec;
    FileRec rec = In(dir, name);
    EXPECT_EQ(FileRecToFSSpec(&rec, &spec), noErr);
    return spec;
  }
  WindowPtr Open(const std::string& name, short type = E_STANDARD, short pos = 0) {
    FileRec rec = App(name);
    return OpenEditor(&rec, type, 0, pos);
  }
  // A new, empty text without a file.
  WindowPtr Untitled(short type = E_STANDARD) {
    FileRec rec{};
    std::snprintf(rec.name, sizeof rec.name, "%s", ConstantString(ZYM_SHELL_MESSAGES, __sgm_untitle, "untitled"));
    rec.parID = 1;
    return OpenEditor(&rec, type, 0, 0);
  }
  static std::string Text(WindowPtr w) {
    MTEHandle te = EditorText(w);
    return std::string(*reinterpret_cast<Handle>(MTEGetText(te)), static_cast<size_t>(MTELength(te)));
  }
  static void SetText(WindowPtr w, const std::string& text) {
    MTESetText(text.data(), static_cast<int32_t>(text.size()), EditorText(w));
  }
  static void Select(WindowPtr w, int32_t s, int32_t e) { MTESetSelect(s, e, EditorText(w)); }
  static int32_t Start(WindowPtr w) { return MTESelStart(EditorText(w)); }
  static int32_t End(WindowPtr w) { return MTESelEnd(EditorText(w)); }

  // A key of the US layout (its code from the character), or a bare code.
  static void Key(WindowPtr w, char ch, EventModifiers mods = 0) {
    UInt8 code = 0;
    UInt16 layoutMods = 0;
    if (!USLayoutKeyForCharacter(static_cast<UInt8>(ch), &code, &layoutMods)) code = 0x7F;
    Send(w, keyDown, static_cast<UInt32>(code) << 8 | static_cast<UInt8>(ch), mods);
  }
  static void Code(WindowPtr w, int16_t code, EventModifiers mods = 0, EventKind what = keyDown) {
    Send(w, what, static_cast<UInt32>(code) << 8, mods);
  }
  static void Type(WindowPtr w, const std::string& text) {
    for (char c : text) Key(w, c);
  }
  static void Send(WindowPtr w, EventKind what, UInt32 message, EventModifiers mods) {
    EventRecord e{};
    e.what = what;
    e.message = message;
    e.modifiers = mods;
    EditorEvent(w, &e);
  }
  static std::string Clipboard() {
    Handle h = NewHandle(0);
    int32_t offset = 0;
    const int32_t n = GetScrap(h, 'TEXT', &offset);
    std::string s = n > 0 ? std::string(*h, static_cast<size_t>(n)) : "";
    DisposeHandle(h);
    return s;
  }
  static bool Enabled(SInt16 menu, SInt16 item) { return IsMenuItemEnabled(GetMenuHandle(menu), item); }

  ScriptedFileChooser chooser;
};

// While alive, the messages are answered from `answers` in turn (MSG_OK,
// MSG_CANCEL, MSG_EXTRA, ...), then by their default; their texts are kept.
class Answering {
 public:
  explicit Answering(std::initializer_list<short> answers) : saved_(MsgPrintStartHook) {
    Answers().assign(answers.begin(), answers.end());
    Asked().clear();
    MsgPrintStartHook = &Hook;
  }
  ~Answering() { MsgPrintStartHook = saved_; }
  static std::vector<std::string>& Asked() {
    static std::vector<std::string> asked;
    return asked;
  }

 private:
  static std::deque<short>& Answers() {
    static std::deque<short> answers;
    return answers;
  }
  static short Hook(short* result, char*, short, char* text) {
    if (!result) return 1;
    Asked().push_back(text ? text : "");
    if (!Answers().empty()) {
      *result = Answers().front();
      Answers().pop_front();
    }
    return 1;
  }
  MsgPrintHook saved_;
};
