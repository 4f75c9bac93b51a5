// Edits a point as three coordinate boxes labelled X, Y and Z. Typing accepts digits, "-" and an exponent's
// "e" only; Value is the three texts joined by single blanks.
#pragma once

#include <QLineEdit>
#include <QWidget>

#include <array>

class QLabel;

namespace duvra::ui {

// One coordinate box: typed characters other than digits, "-" and "e" are discarded, and so is one that would
// leave a text that can never become a whole number ("6-4", "1e-"); a start of one ("-", "1e") is kept, and
// leaving the box turns it into the number it stands for. Pasted text is taken only on the same terms. Text set
// by code is not filtered.
class CoordinateBox : public QLineEdit {
public:
    explicit CoordinateBox(QWidget* parent = nullptr);

    static bool IsAccepted(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void PasteFiltered();
};

class OriginEdit : public QWidget {
    Q_OBJECT
public:
    explicit OriginEdit(QWidget* parent = nullptr);

    // Box 0, box 1 and box 2 joined by single blanks.
    std::string Value() const;
    // Box 0 takes the text before the first blank and box 1 the text up to the next; box 2 takes the rest.
    // A part without a blank after it leaves boxes 0 and 1 as they are ("5" changes only box 2).
    void Value(const std::string& value);

    CoordinateBox* Box(int index) const { return boxes_.at(static_cast<std::size_t>(index)); }
    // The boxes' accessible names: what the point is for, then the axis ("Rotation origin X"); alone "X".
    void BoxNames(const QString& what);

signals:
    // Raised on every change of any box's text.
    void Change();

private:
    std::array<CoordinateBox*, 3> boxes_{};
    std::array<QLabel*, 3> axisLabels_{};
};

}  // namespace duvra::ui
