/*
 * Builds a three-box point editor. Each CoordinateBox filters its input twice: keys and pastes
 * with characters other than digits, "-" and "e" are refused, and a validator refuses texts that
 * can no longer become a whole number. OriginEdit lays the boxes in a grid beside their labels,
 * raises Change on each text change and converts between the boxes and one blank-separated string.
 */
#include "duvra/ui/OriginEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>

#include "duvra/ui/NumberValidator.h"

namespace duvra::ui {

namespace {

// A coordinate is a whole number: digits after an optional leading minus, with an exponent of digits ("1e3")
// as the degrees box takes it, and never a fraction ("1.5", "1e-3").
class CoordinateValidator final : public NumberValidator {
public:
    using NumberValidator::NumberValidator;
    State validate(QString& input, int& pos) const override {
        // The pattern runs before the number reader, so a fraction point or a signed exponent is
        // Invalid here whatever the reader would say; "1e3" passes both, "1.5" fails here.
        static const QRegularExpression whole(QStringLiteral("^-?[0-9]*([eE][0-9]*)?$"));
        if (!whole.match(input).hasMatch()) return Invalid;
        return NumberValidator::validate(input, pos);
    }
};

}  // namespace

CoordinateBox::CoordinateBox(QWidget* parent) : QLineEdit(QStringLiteral("0"), parent) {
    setAlignment(Qt::AlignRight);
    setAcceptDrops(false);  // a file dragged over the box belongs to the window
    // Of the digits, signs and exponents typed, only those that can still make a whole number ("6-4" cannot).
    setValidator(new CoordinateValidator(this));
    // Room for a minus and five digits plus 12 px, never under 30 px; the minimum and maximum are
    // equal, so the box keeps that width.
    const int digits = fontMetrics().horizontalAdvance(QStringLiteral("-00000"));
    setMinimumWidth(std::max(30, digits + 12));
    setMaximumWidth(std::max(30, digits + 12));
}

// Each character is checked alone, not their order: "6-4" passes here and is left to the
// validator. An empty text passes.
bool CoordinateBox::IsAccepted(const QString& text) {
    for (const QChar c : text)
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char('-') && c != QLatin1Char('e') &&
            c != QLatin1Char('E'))
            return false;
    return true;
}

void CoordinateBox::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        PasteFiltered();
        return;
    }
    // Editing keys and shortcuts pass; of the characters typed only digits, "-" and "e" do.
    const QString text = event->text();
    // Shortcuts such as copy can carry a control character as their text, so they are named here
    // to keep the character check from swallowing them.
    const bool editingKey = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete ||
                            event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut) ||
                            event->matches(QKeySequence::SelectAll) || event->matches(QKeySequence::Undo) ||
                            event->matches(QKeySequence::Redo);
    // A refused character is consumed and never reaches QLineEdit, so the text stays as it was;
    // keys with no text, such as arrows, always pass.
    if (!text.isEmpty() && !editingKey && !IsAccepted(text)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CoordinateBox::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    // The standard paste action is found by its object name, and its own connection is swapped for
    // PasteFiltered, so pasting from the menu is filtered too.
    for (QAction* action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-paste")) {
            action->disconnect();
            connect(action, &QAction::triggered, this, [this] { PasteFiltered(); });
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void CoordinateBox::dropEvent(QDropEvent* event) { event->ignore(); }

void CoordinateBox::PasteFiltered() {
    // Surrounding blanks or a trailing newline are trimmed first, so they do not fail the check;
    // refused text is dropped whole, not cut down to its accepted characters.
    if (isReadOnly()) return;
    const QString text = QApplication::clipboard()->text().trimmed();
    if (IsAccepted(text)) insert(text);
}

OriginEdit::OriginEdit(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    static const char* const kAxes[] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(QString::fromLatin1(kAxes[i]), this);
        label->setObjectName(QStringLiteral("axisLabel%1").arg(QLatin1Char("XYZ"[i])));
        auto* box = new CoordinateBox(this);
        box->setObjectName(QStringLiteral("coordinate%1").arg(QLatin1Char("XYZ"[i])));
        box->setAccessibleName(QString::fromLatin1(kAxes[i]));
        label->setBuddy(box);
        grid->addWidget(label, i, 0, Qt::AlignRight);
        grid->addWidget(box, i, 1);
        connect(box, &QLineEdit::textChanged, this, &OriginEdit::Change);
        boxes_[static_cast<std::size_t>(i)] = box;
        axisLabels_[static_cast<std::size_t>(i)] = label;
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void OriginEdit::BoxNames(const QString& what) {
    static const char* const kAxes[] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        const QString axis = QString::fromLatin1(kAxes[i]);
        boxes_[static_cast<std::size_t>(i)]->setAccessibleName(what.isEmpty() ? axis : what + QLatin1Char(' ') + axis);
    }
}

// Texts are joined as they stand, so an empty box gives two blanks in a row: "1", "" and "3" give
// "1  3".
std::string OriginEdit::Value() const {
    return (boxes_[0]->text() + QLatin1Char(' ') + boxes_[1]->text() + QLatin1Char(' ') + boxes_[2]->text())
        .toLocal8Bit()
        .toStdString();
}

void OriginEdit::Value(const std::string& value) {
    QString t = QString::fromLocal8Bit(value);
    // Only two blanks are consumed, so "1 2 3 4" gives "1", "2" and "3 4". With "1 2", box 0 takes
    // "1", the second pass finds no blank and box 1 keeps its old text, and box 2 takes "2".
    for (int i = 0; i < 2; ++i) {
        const qsizetype blank = t.indexOf(QLatin1Char(' '));
        if (blank < 0) continue;  // no blank: this box stays, and t stays whole
        boxes_[static_cast<std::size_t>(i)]->setText(t.left(blank));
        t = t.mid(blank + 1);
    }
    boxes_[2]->setText(t);
}

}  // namespace duvra::ui
