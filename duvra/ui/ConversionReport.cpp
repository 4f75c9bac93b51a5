/*
 * Builds the window that shows a finished conversion's report text and, when a merged plan with a
 * picture is given, that picture beside it with a legend of its warning rings. The text goes into
 * a read-only, unwrapped, fixed-font box in slices, one slice per pass of the event loop, starting
 * in the constructor. Text and CopyAll use the whole string at any time. FittedPicture scales the
 * plan's image into whatever room the splitter gives it and centres it there, keeping its
 * proportions. The window's object name is what ConversionController looks for when it closes an
 * earlier report before opening a new one.
 */
#include "duvra/ui/ConversionReport.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include "duvra/messages/ProgramMessages.h"
#include "duvra/plan/MergeWarnings.h"

namespace duvra::ui {

namespace {
// Characters shown per pass of the event loop: a report of thousands of renamed links fills in steps of a few
// milliseconds each, and the window stays responsive meanwhile.
constexpr qsizetype kSlice = 16 * 1024;

// What the rings mean, and how many of each the picture holds.
QString Legend(const std::vector<plan::WarningMark>& marks) {
    std::size_t doubled = 0, dangling = 0;
    // Any mark whose kind is not doubledEntity is counted as dangling, so the two counts always
    // add up to the number of marks.
    for (const auto& mark : marks) (mark.kind == plan::WarningMark::Kind::doubledEntity ? doubled : dangling)++;
    // With no marks the legend is this one plain sentence, without rings.
    if (doubled + dangling == 0) return QStringLiteral("The merged level from above. No warnings to mark.");
    const auto ring = [](plan::WarningMark::Kind kind) {
        // Each ring is an HTML character reference coloured with its warning's colour, so the
        // label has to render rich text, which the constructor sets.
        return QStringLiteral("<span style=\"color:%1\">&#9711;</span>").arg(plan::WarningColour(kind).name());
    };
    QString text = QStringLiteral("The merged level from above.");
    if (doubled)
        text += QStringLiteral("<br>%1 %2 placed twice").arg(ring(plan::WarningMark::Kind::doubledEntity)).arg(doubled);
    if (dangling)
        text += QStringLiteral("<br>%1 %2 with a link that points nowhere")
                    .arg(ring(plan::WarningMark::Kind::danglingLink))
                    .arg(dangling);
    return text;
}

}  // namespace

FittedPicture::FittedPicture(QImage picture, QWidget* parent) : QWidget(parent), picture_(std::move(picture)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(160, 120);
}

QRectF FittedPicture::DrawnAt() const {
    if (picture_.isNull()) return {};
    // Example: a 1200×600 picture in a 400×400 widget fits as 400×200 and is placed at (0, 100),
    // centred on the axis with room to spare; paintEvent draws into this same rectangle.
    const QSizeF fitted = QSizeF(picture_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return {QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted};
}

// Asks for the picture fitted into 480×480: 1200×600 asks for 480×240, and a smaller picture is
// scaled up to that box.
QSize FittedPicture::sizeHint() const { return picture_.size().scaled(QSize(480, 480), Qt::KeepAspectRatio); }

void FittedPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Smooth scaling, since the picture is drawn at its fitted size, not its own.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(DrawnAt(), picture_);
}

ConversionReport::ConversionReport(const QString& text, const plan::MergedPlan* plan, QWidget* parent)
    : QDialog(parent), reportText(new QPlainTextEdit(this)), text_(text) {
    // ConversionController finds an open report by this name and closes it before it shows a new
    // one.
    setObjectName(QStringLiteral("conversionReport"));
    // The program's name last, where the window system puts it on the desktop's other windows.
    setWindowTitle(QStringLiteral("Merge report \u2014 ") + QString::fromLatin1(ProgramTitle));
    reportText->setObjectName(QStringLiteral("reportText"));
    reportText->setAccessibleName(QStringLiteral("Merge report"));
    reportText->setReadOnly(true);
    reportText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    reportText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    reportText->setLineWrapMode(QPlainTextEdit::NoWrap);
    reportText->setUndoRedoEnabled(false);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* copy = buttons->addButton(QStringLiteral("&Copy"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("copyButton"));
    copy->setAccessibleName(QStringLiteral("Copy"));
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("closeButton"));
    connect(copy, &QPushButton::clicked, this, [this] { CopyAll(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    // A plan whose picture is null counts as none: the window falls back to the text alone, in a
    // smaller size.
    if (plan && !plan->picture.isNull()) {
        mergedPlan = new FittedPicture(plan->picture, this);
        mergedPlan->setObjectName(QStringLiteral("mergedPlan"));
        mergedPlan->setAccessibleName(QStringLiteral("Merged level from above"));
        QStringList marked;
        // The rings carry no text, so screen readers get each mark's description in the picture's
        // accessible description, joined by semicolons.
        for (const auto& mark : plan->marks) marked << QString::fromStdString(mark.what);
        mergedPlan->setAccessibleDescription(marked.isEmpty() ? QStringLiteral("No warnings marked")
                                                              : QStringLiteral("Marked: ") + marked.join(QStringLiteral("; ")));
        planLegend = new QLabel(Legend(plan->marks), this);
        planLegend->setObjectName(QStringLiteral("planLegend"));
        planLegend->setTextFormat(Qt::RichText);
        planLegend->setWordWrap(true);
        auto* planSide = new QWidget(this);
        auto* planLayout = new QVBoxLayout(planSide);
        planLayout->setContentsMargins(0, 0, 0, 0);
        planLayout->addWidget(mergedPlan, 1);
        planLayout->addWidget(planLegend);
        auto* split = new QSplitter(Qt::Horizontal, this);
        split->setObjectName(QStringLiteral("reportSplitter"));
        split->setChildrenCollapsible(false);
        split->addWidget(reportText);
        split->addWidget(planSide);
        // Equal stretch: when the window is resized, the text and the plan share the change
        // evenly.
        split->setStretchFactor(0, 1);
        split->setStretchFactor(1, 1);
        // The report's lines are long; the plan keeps its proportions in whatever room it gets.
        split->setSizes({480, 560});
        layout->addWidget(split, 1);
        resize(1080, 540);
    } else {
        layout->addWidget(reportText);
        resize(560, 360);
    }
    layout->addWidget(buttons);
    // The first slice is in the box before the window shows; FillSlice's timer brings the rest.
    FillSlice();
}

void ConversionReport::FillSlice() {
    if (Filled()) return;
    // A slice ends before a line break, so that each slice but the first starts with one.
    const qsizetype from = filled_ + kSlice;
    qsizetype end = from < text_.size() ? text_.indexOf(QLatin1Char('\n'), from) : -1;
    if (end < 0) end = text_.size();
    if (filled_ == 0) {
        // The first slice replaces whatever the box holds; later slices append.
        reportText->setPlainText(text_.left(end));
    } else {
        // The box's signals stay quiet while a slice is appended at the end.
        const QSignalBlocker quiet(reportText);
        QTextCursor at(reportText->document());
        at.movePosition(QTextCursor::End);
        at.insertText(text_.mid(filled_, end - filled_));
    }
    filled_ = end;
    // The timer uses the window as its context, so a window that is closed and deleted before it
    // has filled gets no further slices.
    if (!Filled()) QTimer::singleShot(0, this, [this] { FillSlice(); });
}

// Copies text_, so the clipboard gets the whole report even while the box is still filling.
void ConversionReport::CopyAll() { QApplication::clipboard()->setText(text_); }

}  // namespace duvra::ui
