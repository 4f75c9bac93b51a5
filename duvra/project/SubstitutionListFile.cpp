/*
 * Reads and writes the tab-delimited substitution lists. ReadTabFile reads the file in blocks,
 * ends lines at CR, LF or CRLF, and hands each line to ReadLine, which adds one lower-cased pair.
 * Finish then moves the pairs into the caller's table, adding an empty row when there are none or
 * the read failed. WriteTabFile builds the whole text, four header lines first, and hands it to
 * AtomicFileWriter.
 */
#include "duvra/project/SubstitutionListFile.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "duvra/Version.h"
#include "duvra/system/SystemRoutines.h"
#include "duvra/text/TextRoutines.h"
#include "duvra/messages/ProgramMessages.h"
#include "velkor/io/AtomicFileWriter.h"
#include "velkor/text/MapTextRules.h"
#include "velkor/model/KeyedCollection.h"

namespace duvra::substitutionlist {

namespace {

constexpr std::string_view kNewLine = "\r\n";

// Adds the pair of one line, if it has one, as the table's next row.
void ReadLine(std::string_view line, velkor::SubstitutionTable& pairs) {
    // Only the line's two ends are trimmed, so "a \tb" gives A as "a " with its space kept.
    line = velkor::maptext::Trim(velkor::maptext::StripComment(line));
    const auto tab = line.find('\t');
    if (line.empty() || tab == std::string_view::npos) return;
    // B is everything after the first tab: "A\tB\tC" gives "a" and "b\tc".
    pairs.AddRow(ListedName(line.substr(0, tab)), ListedName(line.substr(tab + 1)));
}

// The pairs read, or one empty row when there are none; a failed read ends in one empty row.
void Finish(velkor::SubstitutionTable& pairs, bool failed, velkor::SubstitutionTable& table) {
    if (failed || pairs.Rows() == 0) pairs.AddRow({}, {});
    table = std::move(pairs);
}

}  // namespace

std::string ListedName(std::string_view name) { return velkor::text::ToLowerAscii(name); }

std::string HeaderLine() {
    return std::string("// ") + ProgramTitle + " " + std::to_string(version::Major) + "." +
           std::to_string(version::Minor) + " (build " + std::to_string(version::Revision) + ") by " +
           version::Company;
}

bool ReadTabFile(const std::string& path, velkor::SubstitutionTable& table) {
    std::error_code unread;
    return ReadTabFile(path, table, unread);
}

bool ReadTabFile(const std::string& path, velkor::SubstitutionTable& table, std::error_code& why) {
    // The table is reset before the open, so a file that cannot be opened still leaves it
    // initialized.
    table = velkor::SubstitutionTable(1);
    const auto file = osroutines::OpenFileForReading(path, why);
    if (!file) return false;

    velkor::SubstitutionTable pairs;
    std::string line;
    bool afterCr = false;  // a LF right after a CR ends no second line
    char buf[16384];
    for (;;) {
        const std::size_t n = std::fread(buf, 1, sizeof buf, file.get());
        for (std::size_t i = 0; i < n; ++i) {
            const char c = buf[i];
            // afterCr lives outside the block loop, so a CRLF split across two reads still ends a
            // single line.
            if (c == '\n' && afterCr) {
                afterCr = false;
                continue;
            }
            afterCr = c == '\r';
            if (c == '\r' || c == '\n') {
                // A blank line between two breaks reaches ReadLine empty and is skipped.
                ReadLine(line, pairs);
                line.clear();
            } else {
                line += c;
            }
        }
        // A short read means end of file or an error; ferror tells the two apart.
        if (n < sizeof buf) {
            if (std::ferror(file.get())) {
                // The stream keeps no reason of its own: the read that failed left it in errno.
                why.assign(errno, std::generic_category());
                Finish(pairs, true, table);
                return false;
            }
            break;
        }
    }
    // A last line without a trailing break is still read; after a final break the line is empty
    // and adds nothing.
    ReadLine(line, pairs);
    Finish(pairs, false, table);
    return true;
}

bool WriteTabFile(const std::string& path, const velkor::SubstitutionTable& table) {
    if (!table.IsInitialized()) return false;
    try {
        std::string text = HeaderLine();
        text += kNewLine;
        text += "// Delimite items with one tab";
        text += kNewLine;
        text += "//";
        text += kNewLine;
        text += "//";
        text += kNewLine;
        for (std::size_t row = 0; row < table.Rows(); ++row) {
            const std::string& a = table.Cell(0, row);
            const std::string& b = table.Cell(1, row);
            // Such rows would be skipped or split on reading, so they are left out.
            if (a.empty() || b.empty() || strings::HasLineBreak(a) || strings::HasLineBreak(b)) continue;
            text += a;
            text += '\t';
            text += b;
            text += kNewLine;
        }
        // Commit is reached only after the whole text is written; an exception from any step
        // returns false.
        velkor::AtomicFileWriter writer;
        writer.Open(path);
        writer.Write(text);
        writer.Commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace duvra::substitutionlist
