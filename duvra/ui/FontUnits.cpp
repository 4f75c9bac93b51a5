/*
 * Converts counts of font-relative units into whole pixels. The constructor measures the font
 * once, and each accessor multiplies the count by the stored measure.
 */
#include "duvra/ui/FontUnits.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QWidget>

#include <cmath>

namespace duvra::ui {

namespace {

// std::lround rounds halves away from zero, so 2.5 pixels give 3 and -2.5 give -3.
int Pixels(double length) {
    return static_cast<int>(std::lround(length));
}

}  // namespace

// The gap is two thirds of the font's pixel size, so a 12 px font gives 8 px and Gap(1.5) returns
// 12.
FontUnits::FontUnits(const QFont& font)
    : charWidth_(QFontMetricsF(font).averageCharWidth()),
      lineHeight_(QFontMetricsF(font).lineSpacing()),
      gap_(QFontInfo(font).pixelSize() * 2.0 / 3.0) {}

FontUnits::FontUnits(const QWidget& widget) : FontUnits(widget.font()) {}

int FontUnits::Chars(double count) const {
    return Pixels(count * charWidth_);
}

int FontUnits::Lines(double count) const {
    return Pixels(count * lineHeight_);
}

int FontUnits::Gap(double count) const {
    return Pixels(count * gap_);
}

QMargins FontUnits::Gaps(double left, double top, double right, double bottom) const {
    return {Gap(left), Gap(top), Gap(right), Gap(bottom)};
}

}  // namespace duvra::ui
