// Pieces of the small maps that the tests write as text.
#pragma once

#include <string>

// A 3 x 3 patch as a brush item, with texture pairs: a string literal, so that maps written as literals can
// take it in between their other lines.
#define TEST_CURVE_PATCH_ITEM                                      \
    "{\n"                                                          \
    "patchDef2\n"                                                  \
    "{\n"                                                          \
    "base/curve\n"                                                 \
    "( 3 3 0 0 0 )\n"                                              \
    "(\n"                                                          \
    "( ( 0 0 0 0 0 ) ( 64 0 0 0.5 0 ) ( 128 0 0 1 0 ) )\n"         \
    "( ( 0 64 0 0 0.5 ) ( 64 64 0 0.5 0.5 ) ( 128 64 0 1 0.5 ) )\n" \
    "( ( 0 128 0 0 1 ) ( 64 128 0 0.5 1 ) ( 128 128 0 1 1 ) )\n"   \
    ")\n"                                                          \
    "}\n"                                                          \
    "}\n"

// A world of n identical two-face brushes: big enough, for a large n, that a command is still working when a
// test interrupts it.
inline std::string RepeatedBrushMap(int n) {
    std::string text = "{\n\"classname\" \"worldspawn\"\n";
    for (int i = 0; i < n; ++i)
        text += "{\n( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) T 0 0 0 0.5 0.5 0 0 0\n"
                "( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) T 0 0 0 0.5 0.5 0 0 0\n}\n";
    text += "}\n";
    return text;
}
