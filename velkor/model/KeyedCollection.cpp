/*
 * ASCII case helpers and substring replacement: lowering a string, comparing and searching without
 * regard to ASCII case, and replacing every occurrence of a substring either exactly or ignoring
 * case. Both replacers share one routine that rebuilds the text in a single pass and differ only
 * in the search function they hand it.
 */
#include "velkor/model/KeyedCollection.h"

namespace velkor::text {

std::string ToLowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = LowerAscii(c);
    return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

// Gives the first index at or after start where from matches ignoring ASCII case, else npos.
std::size_t FindIgnoreCase(std::string_view text, std::string_view from, std::size_t start) noexcept {
    if (from.size() > text.size()) return std::string::npos;
    for (std::size_t i = start; i + from.size() <= text.size(); ++i)
        if (EqualsIgnoreCase(text.substr(i, from.size()), from)) return i;
    return std::string::npos;
}

namespace {

// The text is built anew in one pass: replacing in place would move the rest of a long value at every hit.
template <class Find>
void ReplaceEach(std::string& text, std::string_view from, std::string_view to, Find find) {
    // An empty from would match again at done on every turn, so the loop would never end.
    if (from.empty()) return;
    auto pos = find(text, from, 0);
    if (pos == std::string::npos) return;
    std::string out;
    out.reserve(text.size());
    std::size_t done = 0;
    // Searching resumes past each match, so hits never overlap: replacing "aa" with "b" in "aaa"
    // gives "ba".
    for (; pos != std::string::npos; pos = find(text, from, done)) {
        out.append(text, done, pos - done).append(to);
        done = pos + from.size();
    }
    out.append(text, done, std::string::npos);
    text = std::move(out);
}
}  // namespace

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    ReplaceEach(text, from, to, [](std::string_view t, std::string_view f, std::size_t start) noexcept {
        return t.find(f, start);
    });
}

void ReplaceAllIgnoreCase(std::string& text, std::string_view from, std::string_view to) {
    ReplaceEach(text, from, to, FindIgnoreCase);
}

}  // namespace velkor::text
