// The file factor window (dialog 747, window code '!fae'): a file list
// factor, whose levels and level attributes (its fields) are columns of a
// text file. The window chooses the file, keeps the fields in column
// order and adds, retypes, renames, copies, pastes, deletes and reorders
// them; item 11 shows the same factor in the factor window.
#pragma once

#include <string>

#include "builder_core/config/DefinedAttribs.h"
#include "builder_core/hierarchy/Hierarchy.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "platform/lists/List.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"
#include "toolkit/dialogs/DialogLists.h"

constexpr short kFileFactorDialogID = 747;
constexpr SInt32 kFileFactorWindowCode = '!fae';

// Dialog 747's items.
enum : short {
  ff_Fields = 1,
  ff_Stuff = 2,
  ff_Name = 4,
  ff_FileBox = 5,
  ff_Choose = 6,
  ff_ColumnsLabel = 8,
  ff_EditFile = 10,
  ff_AsMatrix = 11,
  ff_NewField = 12,
  ff_RightMark = 13,
  ff_BottomMark = 14,
  ff_AccessLabel = 15,
  ff_Access = 16,
};

struct FileFactorWindowData {
  WindowProcRec rec;
  EntryRef* ref;
  char oldName[256];
  VersionMarker* vm;
  char fileName[1000];  // as shown, with its quotes
  AttribItemDef* adef;
  short acount;
  ListHandle fields;
  ListDialogItemStruct fieldsRec;
  UInt32 nameHasChanged;
  short levelAccessOrder;
  short active;
};

// The open procedure of kind 194; `hrec` is not used.
void OpenFileFactor(EntryRef* ref, HierRec* hrec, SInt32 data);
// 1, or 0 when "ListFile" holds an expression whose file name cannot be
// taken out.
short RereadFileFactorData(DialogPtr dialog, short draw);
short FileFactorEvent(WindowPtr wind, EventRecord* event);
void FileFactorActivate(WindowPtr wind, short active);
void FileFactorEdit(WindowPtr wind, short code, intptr_t menu);
short CloseFileFactorWindow(WindowPtr wind);
void FileFactorBackground(WindowPtr wind);
void FileFactorZoom(WindowPtr wind, short part, Point where);
void ResizeFileFactorWindow(WindowPtr wind);

// The first field of a new file list factor.
void WriteFileFactorAttributeToScript(EntryRef* factor, char* attribName);
// The attributes of a new file list factor.
void InitFileSingListFactor(EntryRef* ref);
// Writes "ListFile"; with `prompt` the user chooses the file.
void SetListFileFile(EntryRef* ref, short prompt);
// Opens the list file (its name as shown, with quotes) in the text editor.
void OpenListSingFile(const char* fileName);

void AddFileFactorAttribute(WindowPtr wind, short how);
void DeleteSelectedField(WindowPtr wind);
void DoSelectListFactorField(WindowPtr wind);
void CopySelectedField(WindowPtr wind);
void RearrangeListFileFields(WindowPtr wind, FileFactorWindowData* data, short which, short movedTo);
void ChangeFileFactorName(DialogPtr dialog);

FileFactorWindowData* GetFileFactorWindowData(WindowPtr wind);

namespace file_factor {
// The "ListFile" expression of a path: FileRef("path") with the path
// quoted as the script language quotes strings; "" when it cannot be
// (a double quote with unbalanced braces).
std::string FileRefExpression(const std::string& path);
// The file name shown for a "ListFile" expression, with its quotes; false
// when none can be taken out.
bool FileNameOf(const std::string& expression, std::string* name);
}  // namespace file_factor
