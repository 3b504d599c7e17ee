// The attribute type dialog, in which the user names a user attribute and
// picks the configured attribute it behaves like.
//
// Minimal form until the dialog is built: there is no dialog, and
// GetAttribType and ChangeAttribType (declared with the attribute lists)
// take the answer set here, as a script of the user's choice would give
// it; with none set they answer as if the user cancelled.
#pragma once

// The next answers: the name, type and type attribute chosen, or a cancel
// when `name` is null. Each is used once.
void SetAttribTypeAnswer(const char* name, const char* type, const char* tattrib);
