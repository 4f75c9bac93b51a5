// The forms of today's editors, read only when ExtendedReading is on and written whenever a brush item holds
// them: "brushDef" items (a texture matrix per face) and classic brushes whose faces carry Valve 220 axes.
// Classic face lines go through the classic parser unchanged, so a classic map reads the same either way.
#include <array>
#include <charconv>
#include <climits>
#include <cstring>
#include <utility>

#include "velkor/io/detail/MapFileImpl.h"
#include "velkor/text/detail/MapText.h"
#include "velkor/text/MapTextRules.h"
#include "velkor/model/Error.h"
#include "velkor/model/MessageTable.h"

namespace velkor {

using maptext::Trim;

namespace {
using detail::AppendInteger;
using detail::AppendNumber;
using detail::AppendPoints;

// Tokens of a face line in the extended forms: "(", ")", "[" and "]" stand alone, everything else runs up to
// a blank or one of them. Copyable, so a caller can look ahead and go back.
class FormTokens {
public:
    explicit FormTokens(std::string_view line) noexcept : p_(line.data()), end_(line.data() + line.size()) {}

    std::string_view Next() noexcept {
        SkipBlanks();
        if (p_ == end_) return {};
        const char* b = p_;
        if (IsBracket(*p_)) return {p_++, 1};
        while (p_ != end_ && *p_ != ' ' && !IsBracket(*p_)) ++p_;
        return {b, static_cast<std::size_t>(p_ - b)};
    }
    // A texture name: everything up to the next blank, brackets included.
    std::string_view Word() noexcept {
        SkipBlanks();
        const char* b = p_;
        while (p_ != end_ && *p_ != ' ') ++p_;
        return {b, static_cast<std::size_t>(p_ - b)};
    }
    bool Expect(std::string_view token) noexcept { return Next() == token; }
    bool Number(double& value) noexcept { return maptext::TryParseMapNumber(Next(), value); }
    bool Vector(vec3_t& v) noexcept { return Number(v.x) && Number(v.y) && Number(v.z); }
    // "( x y z )"
    bool Point(vec3_t& p) noexcept { return Expect("(") && Vector(p) && Expect(")"); }
    // Optional as in the classic form: a missing or invalid word leaves 0.
    void Flag(std::int32_t& value) noexcept {
        std::int64_t v = 0;
        value = maptext::TryParseMapInteger(Word(), INT32_MIN, INT32_MAX, v) ? static_cast<std::int32_t>(v) : 0;
    }

private:
    static bool IsBracket(char c) noexcept { return c == '(' || c == ')' || c == '[' || c == ']'; }
    void SkipBlanks() noexcept {
        while (p_ != end_ && *p_ == ' ') ++p_;
    }
    const char* p_;
    const char* end_;
};

enum class FaceForm { Classic, Matrix, Valve, Broken };

// Whether a face line that the classic parser has read may hold a texture matrix: the classic reading takes
// the matrix's first number for the texture. Only such lines are parsed again, strictly.
bool MayHoldMatrix(const face_t& classic) noexcept {
    const std::string& texture = classic.texdef.texture;
    return !texture.empty() && std::strchr("0123456789+-.", texture.front()) != nullptr;
}

// Parses a face line written in one of the extended forms. Lines without the strict point syntax, or without
// a texture matrix or "[" after the texture, are classic lines: the caller parses them the classic way.
FaceForm ParseExtendedFace(std::string_view line, face_t& face, texmat_t& matrix, texaxes_t& axes) {
    FormTokens tokens(line);
    vec3_t points[3];
    for (vec3_t& p : points)
        if (!tokens.Point(p)) return FaceForm::Classic;
    face.planepts.assign(std::begin(points), std::end(points));
    texdef_t& t = face.texdef;

    FormTokens ahead = tokens;
    if (ahead.Next() == "(") {
        texmat_t& m = matrix;
        if (!tokens.Expect("(") || !tokens.Expect("(") || !tokens.Number(m.xx) || !tokens.Number(m.xy) ||
            !tokens.Number(m.xz) || !tokens.Expect(")") || !tokens.Expect("(") || !tokens.Number(m.yx) ||
            !tokens.Number(m.yy) || !tokens.Number(m.yz) || !tokens.Expect(")") || !tokens.Expect(")"))
            return FaceForm::Broken;
        const std::string_view texture = tokens.Word();
        if (texture.empty()) return FaceForm::Broken;
        t.texture.assign(texture);
        tokens.Flag(t.ContentFlags);
        tokens.Flag(t.SurfaceFlags);
        tokens.Flag(t.LightingFlags);
        return FaceForm::Matrix;
    }

    const std::string_view texture = tokens.Word();
    ahead = tokens;
    if (texture.empty() || ahead.Next() != "[") return FaceForm::Classic;
    t.texture.assign(texture);
    if (!tokens.Expect("[") || !tokens.Vector(axes.u) || !tokens.Number(t.hShift) || !tokens.Expect("]") ||
        !tokens.Expect("[") || !tokens.Vector(axes.v) || !tokens.Number(t.vShift) || !tokens.Expect("]") ||
        !tokens.Number(t.Rotation) || !tokens.Number(t.hScale) || !tokens.Number(t.vScale))
        return FaceForm::Broken;
    tokens.Flag(t.ContentFlags);
    tokens.Flag(t.SurfaceFlags);
    tokens.Flag(t.LightingFlags);
    return FaceForm::Valve;
}

void AppendFlags(std::string& out, const texdef_t& t) {
    for (std::int32_t v : {t.ContentFlags, t.SurfaceFlags, t.LightingFlags}) {
        out += ' ';
        AppendInteger(out, v);
    }
}

}  // namespace

// ---------------------------------------------------------------- reading

void MapFile::Impl::BlankTabs() {
    // Tabs indent the lines of today's editors; inside a quoted value they are data and stay.
    if (current_.find('\t') == std::string_view::npos) return;
    blankedLine_.assign(current_);
    bool quoted = false;
    for (char& c : blankedLine_) {
        if (c == '"') quoted = !quoted;
        else if (c == '\t' && !quoted) c = ' ';
    }
    current_ = blankedLine_;
}

void MapFile::Impl::LoadEditorBrush(Entity& entity) {
    // A brush in braces: classic or Valve 220 faces, or texture matrices without the "brushDef" keyword, as
    // some editors wrote them; those become a BrushDef and are written back as one. All faces of a brush
    // must be of one form.
    constexpr std::string_view routine = "LoadBrush";
    std::shared_ptr<Brush> brush;
    std::shared_ptr<BrushDef> def;
    FaceForm kind = FaceForm::Broken;
    scratchFaces_.clear();
    scratchMatrices_.clear();
    scratchAxes_.clear();
    auto begin = [&](FaceForm form) {
        kind = form == FaceForm::Broken ? FaceForm::Classic : form;
        if (kind == FaceForm::Matrix)
            def = entity.Brushes()->AddBrushDef();
        else
            brush = entity.Brushes()->AddBrush();
    };
    for (;;) {
        if (reader_.AtEnd()) FailUnexpectedEnd(routine, "brush", itemLine_);
        face_t& face = scratchFaces_.emplace_back();
        texmat_t matrix;
        texaxes_t axes;
        // A Valve 220 line has a "[": parsed strictly at once. Any other line the classic way first, so that
        // a classic line costs one search more than in the classic reading.
        FaceForm form = FaceForm::Classic;
        if (current_.find('[') != std::string_view::npos) form = ParseExtendedFace(current_, face, matrix, axes);
        if (form == FaceForm::Classic) {
            form = ParseFaceLine(current_, face) ? FaceForm::Classic : FaceForm::Broken;
            if (form == FaceForm::Classic && MayHoldMatrix(face)) {
                face_t extended;
                form = ParseExtendedFace(current_, extended, matrix, axes);
                if (form != FaceForm::Classic) face = std::move(extended);
            }
        }
        if (!brush && !def) begin(form);
        if (form != kind) Fail(messages::msgUnexpectedData, routine);
        if (kind == FaceForm::Matrix) scratchMatrices_.push_back(matrix);
        if (kind == FaceForm::Valve) scratchAxes_.push_back(axes);
        PlaneFromPoints(face);
        ReadLine();
        if (Trim(current_) == "}") break;
    }
    if (!brush && !def) begin(FaceForm::Classic);
    if (def) {
        auto& faces = def->facesRef();
        faces.reserve(scratchFaces_.size());
        for (face_t& face : scratchFaces_) faces.push_back(std::move(face));
    } else {
        brush->Store().Assign(scratchFaces_, FaceStore::Planes::FromPoints);  // each made above
    }
    if (def) def->matricesRef() = scratchMatrices_;
    if (brush) brush->axesRef() = scratchAxes_;
}

void MapFile::Impl::LoadBrushDefBlock(Entity& entity) {
    // "brushDef", "{", face lines with texture matrices, "}", and the "}" that closes the brush item.
    constexpr std::string_view routine = "LoadBrushDef";
    const auto def = entity.Brushes()->AddBrushDef();
    auto fail = [&] { Fail(messages::msgUnexpectedData, routine); };
    auto readLine = [&] { ReadItemLine(routine, "brushDef", itemLine_); };
    readLine();
    if (Trim(current_) != "{") fail();
    scratchFaces_.clear();
    scratchMatrices_.clear();
    for (;;) {
        readLine();
        if (Trim(current_) == "}") break;
        face_t& face = scratchFaces_.emplace_back();
        texmat_t matrix;
        texaxes_t axes;
        if (ParseExtendedFace(current_, face, matrix, axes) != FaceForm::Matrix) fail();
        PlaneFromPoints(face);
        scratchMatrices_.push_back(matrix);
    }
    readLine();
    if (Trim(current_) != "}") fail();
    auto& faces = def->facesRef();
    faces.reserve(scratchFaces_.size());
    for (face_t& face : scratchFaces_) faces.push_back(std::move(face));
    def->matricesRef() = scratchMatrices_;
}

// ---------------------------------------------------------------- writing

void MapFile::Impl::WriteValveBrush(const Brush& brush, std::int32_t number) {
    thread_local std::vector<face_t> faces;
    brush.Store().ReadAll(faces, FaceStore::Parts::NoPlane);
    const auto& axes = brush.axesRef();
    if (faces.empty() || axes.size() != faces.size()) Raise(ErrorCode::IndexOutOfRange);
    WriteLine("// brush " + std::to_string(number));
    WriteLine("{");
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const face_t& face = faces[i];
        if (face.planepts.size() < 3) Raise(ErrorCode::IndexOutOfRange);
        const texdef_t& t = face.texdef;
        std::string& line = rawLine_;
        line.clear();
        AppendPoints(line, face);
        line += t.texture;
        const texaxes_t& a = axes[i];
        for (const auto& [axis, offset] : {std::pair{a.u, t.hShift}, std::pair{a.v, t.vShift}}) {
            line += " [";
            for (double v : {axis.x, axis.y, axis.z, offset}) {
                line += ' ';
                AppendNumber(line, v);
            }
            line += " ]";
        }
        for (double v : {t.Rotation, t.hScale, t.vScale}) {
            line += ' ';
            AppendNumber(line, v);
        }
        AppendFlags(line, t);
        WriteLine(line);
    }
    WriteLine("}");
}

void MapFile::Impl::WriteBrushDef(const BrushDef& item, std::int32_t number) {
    // An item without faces (one that a classic reading stands in for a "brushDef") writes nothing.
    const auto& faces = item.facesRef();
    const auto& matrices = item.matricesRef();
    if (faces.empty()) return;
    if (matrices.size() != faces.size()) Raise(ErrorCode::IndexOutOfRange);
    for (const face_t& face : faces)
        if (face.planepts.size() < 3) Raise(ErrorCode::IndexOutOfRange);
    WriteLine("// brush " + std::to_string(number));
    WriteLine("{");
    WriteLine("brushDef");
    WriteLine("{");
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const face_t& face = faces[i];
        const texmat_t& m = matrices[i];
        std::string& line = rawLine_;
        line.clear();
        AppendPoints(line, face);
        line += '(';
        for (const auto& row : {std::array{m.xx, m.xy, m.xz}, std::array{m.yx, m.yy, m.yz}}) {
            line += " (";
            for (double v : row) {
                line += ' ';
                AppendNumber(line, v);
            }
            line += " )";
        }
        line += " ) ";
        line += face.texdef.texture;
        AppendFlags(line, face.texdef);
        WriteLine(line);
    }
    WriteLine("}");
    WriteLine("}");
}

}  // namespace velkor
