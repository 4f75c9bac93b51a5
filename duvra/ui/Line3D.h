// A two-line etched separator; never taller than its two lines.
#pragma once

#include <QColor>
#include <QWidget>

namespace duvra::ui {

class Line3D : public QWidget {
public:
    explicit Line3D(QWidget* parent = nullptr);

    QColor Line1Color() const;
    void Line1Color(const QColor& color);
    QColor Line2Color() const;
    void Line2Color(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor line1_;
    QColor line2_;
};

}  // namespace duvra::ui
