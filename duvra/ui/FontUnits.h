// Lengths of the window's layout in units of its font, so that the window keeps its proportions when the
// user chooses a larger or smaller font: widths in average character widths, heights in line heights, and
// the room around controls in gaps of two thirds of the font's size. Each length rounds to whole pixels.
#pragma once

#include <QFont>
#include <QMargins>

class QWidget;

namespace duvra::ui {

class FontUnits {
  public:
    explicit FontUnits(const QFont& font);
    // The widget's own font.
    explicit FontUnits(const QWidget& widget);

    // count average character widths.
    int Chars(double count) const;
    // count line heights.
    int Lines(double count) const;
    // count gaps; a gap is the room the window leaves between a section's edge and its controls.
    int Gap(double count = 1) const;
    // Margins of the given numbers of gaps.
    QMargins Gaps(double left, double top, double right, double bottom) const;

  private:
    double charWidth_;
    double lineHeight_;
    double gap_;
};

}  // namespace duvra::ui
