/*
 * Converts text to UTF-8. Text that Qt accepts as valid UTF-8 is kept as it is. Anything else is
 * read byte by byte as Windows-1252, with the table covering 0x80 to 0x9F and every other byte
 * taken as the code point of the same value.
 */
#include "duvra/jobs/modTextEncoding.h"

#include <QByteArrayView>

namespace duvra::modTextEncoding {

namespace {
// 0x80 to 0x9F; the rest of the upper half is Latin-1.
constexpr char16_t kHighControls[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                        0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Writes one to three bytes. Every value passed here comes from a byte or from the 16-bit table,
// so none exceeds U+FFFF and no four-byte form is needed. Example: 0xE9 gives 0xC3 0xA9.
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

std::string Windows1252ToUtf8(std::string_view text) {
    std::string out;
    // Only a size hint; each input byte can become up to three output bytes.
    out.reserve(text.size() + text.size() / 4);
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Bytes below 0x80 and from 0xA0 upward pass through unchanged as code points; only 0x80
        // to 0x9F go through the table.
        AppendUtf8(out, c >= 0x80 && c < 0xA0 ? kHighControls[c - 0x80] : c);
    }
    return out;
}

std::string ToUtf8(std::string_view text) {
    return IsValidUtf8(text) ? std::string(text) : Windows1252ToUtf8(text);
}

}  // namespace duvra::modTextEncoding
