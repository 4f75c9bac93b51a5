/*
 * Maps the number reader's three-way verdict onto Qt's validator states, and on fixup rewrites an
 * unfinished entry as the number the reader made of it.
 */
#include "duvra/ui/NumberValidator.h"

#include "duvra/text/NumberText.h"

namespace duvra::ui {

namespace {
numbertext::NumberInputReading Read(const QString& input) {
    return numbertext::ReadNumberInput(input.toLocal8Bit().toStdString());
}
}  // namespace

QValidator::State NumberValidator::validate(QString& input, int&) const {
    // The empty text is answered before any reading, so it is always Acceptable.
    if (input.isEmpty()) return Acceptable;
    switch (Read(input).State) {
        case numbertext::NumberInput::Acceptable: return Acceptable;
        case numbertext::NumberInput::Intermediate: return Intermediate;
        case numbertext::NumberInput::Invalid: break;
    }
    return Invalid;
}

void NumberValidator::fixup(QString& input) const {
    const auto reading = Read(input);
    // Acceptable or Invalid text is left as it is; only a start such as "-" is replaced.
    if (reading.State == numbertext::NumberInput::Intermediate)
        input = QString::fromLocal8Bit(numbertext::FormatNumber(reading.Value));
}

}  // namespace duvra::ui
