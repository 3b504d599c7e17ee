// Writing the variables declared with "update" back into the script
// entries of their names, so the script keeps their last values.
#pragma once

#include "runtime/variables/VarTable.h"
#include "runtime/variables/VarTypes.h"
#include "script/model/ZYMxConfigStructure.h"

// Writes back every variable of `table` marked for it, in slot order.
void WriteVarTableToScript(Variable* table);
// The same after an assignment: only the variables whose values differ
// from what this call last wrote of them, so the script ends as above.
// A full write above, or the table's close, makes it write all again.
void WriteChangedVarsToScript(Variable* table);
void ForgetWrittenVars(Variable* table);

// The write-back after an assignment (`change_variable`, `SetVarValue`):
// at once, or, while a hold lasts, noted and left for `FlushVarWriteBack`.
void WriteBackAssignment(Variable* table);
// Writes what a hold left, if anything. The run control calls it after
// each trial; whatever reads the script during a trial calls it first, so
// it reads what an immediate write-back would have left there.
void FlushVarWriteBack();
// Keeps assignments from writing the script while a trial's timed loop
// runs. Its end writes nothing, since it may end in an unwinding cancel;
// what waits goes with the next flush or the experiment's full write.
class VarWriteBackHold {
 public:
  VarWriteBackHold();
  ~VarWriteBackHold();
  VarWriteBackHold(const VarWriteBackHold&) = delete;
  VarWriteBackHold& operator=(const VarWriteBackHold&) = delete;

 private:
  bool saved_;
};

// Writes one variable into the entry of its name; a missing entry is a
// warning (OK goes on, Cancel abandons what wrote back).
void WriteVarToScript(Variable* var);
// Writes a value of `type` into `entry`.
void write_value_to_script(const void* value, SInt16 type, const VarTypeRec* typeRec, EntryRef* entry);

// Write-back passes so far (either call above).
extern SInt32 g_VarWriteBackCalls;
