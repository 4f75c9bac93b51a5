// The substitution list files ("textures.txt", "models.txt"): tab-delimited pairs of names, read into and
// written from the table the conversion receives.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

#include "velkor/ctf/SubstitutionTable.h"

namespace duvra::substitutionlist {

// The first of the four header lines: "// Duvra ::: 2.0 (build 1) by <company>".
std::string HeaderLine();

// A name as a list holds it, and as the conversion compares it with a map's: in lower case.
std::string ListedName(std::string_view name);

// Fills table from the list file: per line, the text from "//" on is dropped, spaces at both ends are
// trimmed, a line then empty or without a TAB is skipped; A is the text before the first TAB and B the rest,
// both lower-cased. Without pairs the table is one row of two empty cells. True when the file was read to its
// end; false, with why set, when it could not be opened (one empty row: a missing file, a folder, a pipe) or
// reading failed (the pairs so far and one empty row). The table is always initialized afterwards.
bool ReadTabFile(const std::string& path, velkor::SubstitutionTable& table, std::error_code& why);
// The same where why it failed does not matter.
bool ReadTabFile(const std::string& path, velkor::SubstitutionTable& table);

// Writes the header lines and one line "A<TAB>B" per row whose two names are both non-empty, replacing any
// file of that name whole. Rows that could not be read back as written (a line break in a name) are left out
// like rows with an empty name. False when the table is not initialized or writing failed; the old file then
// stays as it was.
bool WriteTabFile(const std::string& path, const velkor::SubstitutionTable& table);

}  // namespace duvra::substitutionlist

namespace duvra {
using substitutionlist::ReadTabFile;
using substitutionlist::WriteTabFile;
}  // namespace duvra
