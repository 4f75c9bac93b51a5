/*
 * Turns text of unknown encoding into UTF-8. Text that is already valid UTF-8 is returned whole;
 * otherwise ToUtf8 walks it byte by byte, keeping each well-formed UTF-8 sequence and mapping
 * every other byte to a code point that AppendUtf8 encodes. ToQString builds on the same
 * conversion.
 */
#include "duvra/text/TextEncoding.h"

#include <QByteArrayView>

namespace duvra::textencoding {

namespace {
// 0x80 to 0x9F; the rest of the upper half is Latin-1.
constexpr char16_t kHighControls[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                        0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Code points reach here only from single bytes or from the table, all below 0x10000, so three
// bytes at most are enough.
void AppendUtf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}
}  // namespace

bool IsValidUtf8(std::string_view text) noexcept {
    return QByteArrayView(text.data(), static_cast<qsizetype>(text.size())).isValidUtf8();
}

std::string ToUtf8(std::string_view text) {
    if (IsValidUtf8(text)) return std::string(text);
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += text[i++];
            continue;
        }
        // The lead byte gives the candidate length; continuation bytes 0x80 to 0xBF get 0 and are
        // mapped as single bytes.
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        if (length != 0 && i + length <= text.size() && IsValidUtf8(text.substr(i, length))) {
            out.append(text.substr(i, length));
            i += length;
            continue;
        }
        // Example: a lone 0xE9 fails the three-byte test and becomes U+00E9, written as C3 A9;
        // bytes 0x80 to 0x9F index the table instead.
        AppendUtf8(out, c < 0xA0 ? kHighControls[c - 0x80] : c);
        ++i;
    }
    return out;
}

QString ToQString(std::string_view text) {
    const std::string utf8 = ToUtf8(text);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace duvra::textencoding
