// The menu bar: the shell's own menus from the application's resources,
// the menus a script defines through its menu-bar entry, and the link
// records that tie menus and items to script entries. The records serve
// the routing of script menu choices (Commands.h) and the enabling and
// check marks read from the script (MenuEnabling.h).
#pragma once

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"
#include "platform/menus/Menu.h"

struct EntryRef;
struct VersionMarker;

// Menu IDs.
enum : SInt16 {
  kBuilderObjectsMenu = 250,
  kExperimentsMenu = 251,
  kCustomOptionsMenu = 252,
  kOptionsMenu = 253,
  kHelpMenu = 254,  // the help sections
  kToolsMenu = 255,
  kAppleMenu = 299,
  kFileMenu = 300,
  kEditMenu = 301,
  kRunMenu = 302,
  kBuilderMenu = 303,
  kWindowsMenu = 304,
  kUtilitiesMenu = 306,
  kSystemHelpMenu = -16490,
  kFirstKeywordMenu = 216,
  kLastKeywordMenu = 239,
  kFirstSubmenuID = 51,
  kLastSubmenuID = 215,  // submenus stay below the keyword menus
  kFirstScriptMenuID = 502,
};

// Items of the File menu.
enum : SInt16 {
  NewProjectItem = 1, OpenItem = 2, CloseScriptItem = 3, NewFileItem = 5, EditFileItem = 6,
  OpenSelectionItem = 7, EditThisItem = 8, Save = 10, SaveAs = 11, SaveCopyAs = 12, Revert = 13,
  PageSetupItem = 15, PrintItem = 16, Quit = 18,
};
// Items of the Edit menu.
enum : SInt16 {
  EditUndoItem = 1, EditCutItem = 3, EditCopyItem = 4, EditPasteItem = 5, EditClearItem = 6,
  EditDuplicateItem = 7, EditSelectAll = 8, EditFindItem = 10, FindAgainItem = 11, EnterSelItem = 12,
  ReplaceItem = 13, ReplaceFindItem = 14, ReplaceAllItem = 15, EditNewItem = 17, EditImportItem = 18,
  OptionsSubMenu = 20,
};
// Items of the Run menu.
enum : SInt16 { RunItem = 1, PracticeItem = 2, BuildItem = 3, RunTextItem = 4, RunWindowItem = 5 };
// Items of the Utilities menu.
enum : SInt16 {
  ScriptsItem = 1, SwitchItem = 2, EvaluateThisItem = 4, EvaluateAgain = 5, ToolsSubMenu = 7, ChangeLog = 9,
  LogCommentItem = 10, ViewLogItem = 11, ChangeDataFileItem = 13, ViewDataFileItem = 14, EditNotesItem = 16,
  ReinitItem = 18, ShowChangesItem = 19,
};
// Items of the Windows menu; listed windows follow from kFirstListedWindow.
enum : SInt16 {
  ConsoleItem = 1, ViewExperimentItem = 2, SubjectInfoItem = 3, ToolsPaletteItem = 4, HierarchyItem = 5,
  CellSelectItem = 6, TableActiveItem = 7, HelpItem = 8, TrialsItem = 9, EvaluatorItem = 10, ZoomItem = 12,
  IconifyItem = 13, CloseItem = 14, kWindowSeparator = 15, kFirstListedWindow = 16,
};
// Items of the Options menu.
enum : SInt16 {
  GeneralOptions = 1, ExpOptions = 2, EditorOptions = 3, BuilderOptions = 4, GraphicOptions = 5,
  CustomOptionsSubMenu = 6, OptionsToDefItem = 8,
};
// Items of the Apple menu.
enum : SInt16 { kAboutItem = 1, kAppleHelpItem = 2, kBugReportItem = 3 };

// One item of a linked menu.
struct ItemLinkStruct {
  EntryRef* ref;      // the entry the item stands for (a share held), or null
  SInt16 pos;         // from 1
  SInt16 vers;        // the entry's version at the last reading; -1 never read
  VersionMarker* vm;  // what that reading depended on
};

// One menu in the bar or inserted as a submenu.
struct MenuLinkStruct {
  SInt16 id;
  SInt16 shouldDispose;  // made for the script: disposed when the menus are cleared
  EntryRef* ref;         // the entry defining the menu (a share held), or null
  ZYMList items;         // of ItemLinkStruct, in item order; null until first needed
  SInt16 vers;
  VersionMarker* vm;
};

constexpr SInt16 kMaxRecordedMenus = 50;

extern ZYMList menuLinks;                    // of MenuLinkStruct
extern SInt16 menuIDs[kMaxRecordedMenus];    // menus that take part in modal graying
extern SInt16 numMenus;
extern SInt16 hierId;                        // the last submenu ID given out
extern SInt16 firstScriptMenu;               // 0 when the script adds no menu
extern MenuHandle builderMenu;               // kept whether or not it is in the bar
extern SInt16 veryFirstTime;
extern SInt16 currentIsFactor;

// Builds the whole menu bar for the loaded script (also reads the options
// of the home resource file again).
void SetUpMenus();
// Removes every linked menu, disposing those made for the script.
void ClearMenus();
// A new menu (title a C string) or menu `id` from the resources; with
// `mbar` its ID takes part in modal graying.
MenuHandle MyNewMenu(SInt16 id, const char* title, SInt16 mbar);
MenuHandle MyGetMenu(SInt16 id, SInt16 mbar);
void LinkMenu(SInt16 id, EntryRef* ref, ZYMList items, SInt16 disposeable);
void LinkItem(ZYMList itemLinks, EntryRef* ref);
void UnlinkMenu(SInt16 id);
// The link record of menu `id`, or null. Valid until the list changes.
MenuLinkStruct* FindMenuLink(SInt16 id);
// Appends an item whose text (a C string) is literal; key hMenuCmd makes
// it a submenu title.
void MyAppendMenu(MenuHandle menu, const char* text, SInt16 key);
// Fills `menu` from the tokens of `ref`; the list of its item links.
ZYMList BuildThisMenu(MenuHandle menu, EntryRef* ref, SInt16 thisId);
// One menu per entry named by the menu-bar entry's tokens.
void SetUpMenuBar(EntryRef* menuEntry);
void CheckScriptType();
// The File menu's Save items for unsaved changes: 1 and 0.
SInt16 DirtyMenus();
SInt16 UndirtyMenus();

namespace shell_test {
// Back to no menus: the bar emptied, every menu disposed, the counters
// reset (a new process).
void ResetMenus();
}  // namespace shell_test
