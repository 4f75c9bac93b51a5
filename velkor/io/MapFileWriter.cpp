// The writer of MapFile: a map's text, entity by entity, into a file that replaces the old one only whole.
#include <string>
#include <string_view>

#include "velkor/Version.h"
#include "velkor/io/MapFile.h"
#include "velkor/io/detail/MapFileImpl.h"
#include "velkor/model/MessageTable.h"
#include "velkor/text/detail/MapText.h"

namespace velkor {

using messages::RaiseError;

namespace {
using detail::AppendInteger;
using detail::AppendNumber;
using detail::AppendPoints;

// Builds the first line of every saved file; it begins with "//", so a reader that strips comments
// drops it, and it carries the title, major and minor version and company from the version
// constants.
std::string HeaderLine() {
    std::string line = "// Rendered by ";
    line += version::Title;
    line += ", v" + std::to_string(version::Major) + "." + std::to_string(version::Minor) + ", by ";
    line += version::Company;
    return line;
}
}  // namespace

// Refuses to start while this object runs another operation; otherwise it resets the counters the
// progress events report and writes through the atomic writer, so the target file changes only at
// Commit.
void MapFile::Impl::SaveFile(const std::string& filename) {
    if (busy_) RaiseError(messages::msgBusy, "SaveFile");
    filename_ = filename;
    // During a save, lineNumber_ and fileSize_ count the lines and bytes written so far.
    lineNumber_ = bytesRead_ = fileSize_ = itemsWritten_ = 0;
    const auto entities = Entities();
    // Progress is measured against entities plus brush items: 3 entities holding 10 items in all
    // give 13, which itemsWritten_ climbs to.
    itemsTotal_ = static_cast<std::int64_t>(entities->Count()) + TotalBrushCount();
    operation_ = Operation::Saving;
    BeginOperation();
    try {
        writer_.ReplaceExisting(replaceExisting_);
        writer_.Open(filename);
        WriteLine(HeaderLine());
        // By position: a client's handler may add to the collection while we write.
        for (std::int32_t i = 1; i <= entities->Count(); ++i) {
            const auto entity = entities->Item(i);
            WriteEntity(*entity, i - 1);
            ++itemsWritten_;
            // CheckAbort may raise a progress event or honour a stop; a throw leaves before
            // Commit, so the old file stays as it was.
            CheckAbort();
        }
        writer_.Commit();
    } catch (...) {
        // Ends the operation silently only while it is still marked busy, then rethrows the same
        // error.
        if (busy_) EndOperation(true);
        throw;
    }
    EndOperation(false);
}

void MapFile::Impl::WriteLine(std::string_view text) {
    // The pointer test lets callers build the line in rawLine_ itself without a self-assignment;
    // every line ends in CRLF, and fileSize_ follows the writer's byte count.
    if (text.data() != rawLine_.data()) rawLine_.assign(text);
    writer_.Write(rawLine_);
    writer_.Write("\r\n");
    ++lineNumber_;
    fileSize_ = writer_.Written();
}

// Called after each brush item: moves on the number of the next "// brush N" comment and counts
// one item toward progress.
void MapFile::Impl::AfterBrushItem(std::int32_t& number) {
    ++number;
    ++itemsWritten_;
    CheckAbort();
}

// An entity becomes an "// entity N" comment, a brace block of quoted name/value lines, then its
// brush items numbered from 0 within the entity.
void MapFile::Impl::WriteEntity(Entity& entity, std::int32_t number) {
    WriteLine("// entity " + std::to_string(number));
    WriteLine("{");
    if (const velkor::Keys* keys = entity.KeysIfAny()) {
        for (std::int32_t i = 1; i <= keys->Count(); ++i) {
            const auto key = keys->Item(i);
            rawLine_.clear();
            rawLine_ += '"';
            rawLine_ += key->Name();
            rawLine_ += "\" \"";
            rawLine_ += key->Value();
            rawLine_ += '"';
            WriteLine(rawLine_);
        }
    }
    if (const velkor::Brushes* brushes = entity.BrushesIfAny()) {
        std::int32_t item = 0;
        for (std::int32_t i = 1; i <= brushes->Count(); ++i) {
            const auto element = brushes->Item(i);
            // Chooses the form by dynamic type: a brush (classic or Valve 220), a patchDef2, and
            // any other item is treated as a BrushDef.
            if (const auto* brush = dynamic_cast<const Brush*>(element.get()))
                brush->IsValve220() ? WriteValveBrush(*brush, item) : WriteBrush(*brush, item);
            else if (const auto* patch = dynamic_cast<const PatchDef2*>(element.get()))
                WritePatchDef2(*patch, item);
            else
                WriteBrushDef(static_cast<const BrushDef&>(*element), item);
            AfterBrushItem(item);
        }
    }
    WriteLine("}");
}

void MapFile::Impl::WriteBrush(const Brush& brush, std::int32_t number) {
    thread_local std::vector<face_t> faces;  // kept between brushes, texture names' storage included
    brush.Store().ReadAll(faces, FaceStore::Parts::NoPlane);
    // A brush must have faces, each with three points: the model access fails otherwise.
    if (faces.empty()) Raise(ErrorCode::IndexOutOfRange);
    WriteLine("// brush " + std::to_string(number));
    WriteLine("{");
    // Each face is one line: its points, the texture name, five numbers (h and v shift, rotation,
    // h and v scale), then the content, surface and lighting flags as integers.
    for (const face_t& face : faces) {
        if (face.planepts.size() < 3) Raise(ErrorCode::IndexOutOfRange);
        std::string& line = rawLine_;
        line.clear();
        detail::AppendPoints(line, face);
        const texdef_t& t = face.texdef;
        line += t.texture;
        for (double v : {t.hShift, t.vShift, t.Rotation, t.hScale, t.vScale}) {
            line += ' ';
            AppendNumber(line, v);
        }
        for (std::int32_t v : {t.ContentFlags, t.SurfaceFlags, t.LightingFlags}) {
            line += ' ';
            AppendInteger(line, v);
        }
        WriteLine(line);
    }
    WriteLine("}");
}

void MapFile::Impl::WritePatchDef2(const PatchDef2& patch, std::int32_t number) {
    const std::size_t height = patch.height();
    const auto& rows = patch.facesRef();
    // Every row must hold at least height points and texture coordinates; this is checked before
    // any line of the patch is written.
    if (height == 0) Raise(ErrorCode::IndexOutOfRange);
    for (const face_t& row : rows)
        if (row.planepts.size() < height || row.st.size() < height) Raise(ErrorCode::IndexOutOfRange);

    WriteLine("// brush " + std::to_string(number));
    WriteLine(" {");
    WriteLine("  patchDef2");
    WriteLine("  {");
    WriteLine("   " + patch.texture());
    std::string& line = rawLine_;
    // The size line reads "( width height contents flags value )".
    line.assign("   ( ");
    AppendInteger(line, patch.width());
    line += ' ';
    AppendInteger(line, patch.height());
    line += ' ';
    AppendInteger(line, patch.contents());
    line += ' ';
    AppendInteger(line, patch.flags());
    line += ' ';
    AppendInteger(line, patch.Value());
    line += " )";
    WriteLine(line);
    WriteLine("(");
    // Each face_t is one row of height control points, each written as "( x y z s t )"; a height
    // of 3 gives three groups in the row.
    for (const face_t& row : rows) {
        line.assign("( ");
        for (std::size_t j = 0; j < height; ++j) {
            const vec3_t& p = row.planepts[j];
            const st_t& s = row.st[j];
            line += "( ";
            for (double v : {p.x, p.y, p.z, s.s, s.t}) {
                AppendNumber(line, v);
                line += ' ';
            }
            line += ") ";
        }
        line += ')';
        WriteLine(line);
    }
    WriteLine(")");
    WriteLine("  }");
    WriteLine(" }");
}


}  // namespace velkor
