#include "duvra/ui/Line3D.h"

#include <QPainter>

namespace duvra::ui {

Line3D::Line3D(QWidget* parent) : QWidget(parent) {
    setFixedHeight(2);  // two one-pixel lines; taller settings snap back
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Invalid colours mean the palette's shadow and highlight, so the line follows the desktop's theme.
QColor Line3D::Line1Color() const { return line1_.isValid() ? line1_ : palette().color(QPalette::Dark); }
void Line3D::Line1Color(const QColor& color) {
    line1_ = color;
    update();
}
QColor Line3D::Line2Color() const { return line2_.isValid() ? line2_ : palette().color(QPalette::Light); }
void Line3D::Line2Color(const QColor& color) {
    line2_ = color;
    update();
}

void Line3D::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(Line1Color());
    painter.drawLine(0, 0, width() - 1, 0);
    painter.setPen(Line2Color());
    painter.drawLine(0, 1, width() - 1, 1);
}

}  // namespace duvra::ui
