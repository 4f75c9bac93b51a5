#include "duvra/ui/NumberValidator.h"

#include "duvra/jobs/modNumberText.h"

namespace duvra::ui {

namespace {
modNumberText::NumberInputReading Read(const QString& input) {
    return modNumberText::ReadNumberInput(input.toLocal8Bit().toStdString());
}
}  // namespace

QValidator::State NumberValidator::validate(QString& input, int&) const {
    if (input.isEmpty()) return Acceptable;
    switch (Read(input).State) {
        case modNumberText::NumberInput::Acceptable: return Acceptable;
        case modNumberText::NumberInput::Intermediate: return Intermediate;
        case modNumberText::NumberInput::Invalid: break;
    }
    return Invalid;
}

void NumberValidator::fixup(QString& input) const {
    const auto reading = Read(input);
    if (reading.State == modNumberText::NumberInput::Intermediate)
        input = QString::fromLocal8Bit(modNumberText::FormatNumber(reading.Value));
}

}  // namespace duvra::ui
