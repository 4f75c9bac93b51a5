// The folder for the files the program writes: the conversion log under "html", and the substitution lists.
// It is the user's data folder, since an installed program's own folder is read-only.
#pragma once

#include <string>

namespace duvra::ui {

// The names the program gives Qt, on which its data folder depends. No display name: the window system would
// add it to every window's title, after the program's own title that names it already ("Duvra ::: [Untitled]
// — Duvra").
void SetProgramIdentity();

// Creates the user's data folder and its "html" folder when missing, and writes the default lists and the
// log's style sheet that are not there yet (a user's edited lists stay). Returns the folder (8-bit path).
// Failures leave what could not be made missing: the job then runs with empty lists and loses its log lines.
std::string PrepareProgramFolder();

// The same for a given folder.
void PrepareProgramFolder(const std::string& folder);

}  // namespace duvra::ui
