// Keeps a box to what can become a number: every start of one may be typed ("-", ".", "1e"), what can never
// become one is refused. The empty text is a number here (it means 0). Leaving the box turns a start into the
// number it stands for, so that the box shows what was stored.
#pragma once

#include <QValidator>

namespace duvra::ui {

class NumberValidator : public QValidator {
public:
    explicit NumberValidator(QObject* parent = nullptr) : QValidator(parent) {}

    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
};

}  // namespace duvra::ui
