// The main window's areas: the headed sections of its column, the three sides that share the middle, and
// the status bar. Lengths follow the window's font.
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

#include "duvra/ui/FontUnits.h"
#include "duvra/ui/Frames.h"
#include "duvra/ui/MainWindow.h"
#include "duvra/ui/PlanPane.h"
#include "duvra/ui/ValueLabel.h"

namespace duvra::ui {

namespace {

// Converts to the local 8-bit encoding used by the project's std::string fields.
std::string S(const QString& s) {
    return s.toLocal8Bit().toStdString();
}

// A captionless area of the window's column.
QWidget* Area(const char* name) {
    // Created without a parent. The layout it is added to takes ownership.
    return Named(new QWidget, name);
}

// A section of the column: its separator line and its heading strip.
void AddSection(QVBoxLayout* column, QWidget* parent, const char* separator, const char* heading,
                const QString& caption) {
    // The etched separator line goes above the heading strip, in the order the column shows them.
    column->addWidget(EtchedLine(parent, separator));
    column->addWidget(HeadingStrip(parent, heading, caption));
}

}  // namespace

// The column holds, from top to bottom: the top line and list heading, the splitter, the target
// section and the conversion section. Only the splitter has stretch 1, so it alone takes any extra
// height.
QWidget* MainWindow::BuildCentral() {
    auto* central = Area("central");
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The line under the toolbar shows only its shadow.
    QFrame* topLine = EtchedLine(central, "fileListSeparator");
    // Setting the Light role to the button colour hides the highlight half of the etched line, so
    // only its dark half stays visible.
    QPalette colours = topLine->palette();
    colours.setColor(QPalette::Light, palette().color(QPalette::Button));
    topLine->setPalette(colours);
    column->addWidget(topLine);
    column->addWidget(HeadingStrip(central, "fileListHeading", QStringLiteral("Mapfiles for conversion")));

    // The list and the plan share what the option pages leave; the splitter's handles trade room between
    // them.
    planSplitter_ = Named(new QSplitter(Qt::Horizontal), "planSplitter");
    // No side can be dragged down to nothing. The option side has stretch 0 and a fixed width, so
    // the list and the plan share any extra width equally.
    planSplitter_->setChildrenCollapsible(false);
    planSplitter_->addWidget(BuildListSide());
    planSplitter_->addWidget(BuildOptionSide());
    planSplitter_->addWidget(BuildPlanSide());
    planSplitter_->setStretchFactor(0, 1);
    planSplitter_->setStretchFactor(1, 0);
    planSplitter_->setStretchFactor(2, 1);
    column->addWidget(planSplitter_, 1);

    AddSection(column, central, "targetSeparator", "targetHeading", QStringLiteral("Save final map to:"));
    column->addWidget(BuildTargetArea());
    AddSection(column, central, "conversionSeparator", "conversionHeading",
               QStringLiteral("Start conversion"));
    column->addWidget(BuildConversionArea());
    return central;
}

QWidget* MainWindow::BuildTargetArea() {
    QWidget* area = Area("targetArea");
    const FontUnits units(*area);
    area->setMinimumHeight(units.Lines(2.75));
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(units.Gaps(0.625, 1, 1.5, 1));
    row->setSpacing(units.Gap(0.875));
    targetMapEdit_ = Named(new QLineEdit, "targetMapEdit");
    targetMapEdit_->setAccessibleName(QStringLiteral("Save final map to"));
    // Refusing drops here lets a dragged file reach the window's own drop handling instead of the
    // text field.
    targetMapEdit_->setAcceptDrops(false);  // a dragged file list belongs to the window
    browseButton_ = Named(new QPushButton(QStringLiteral("&Browse")), "browseButton");
    browseButton_->setAccessibleName(QStringLiteral("Browse"));
    row->addWidget(targetMapEdit_, 1);
    row->addWidget(browseButton_, 0);
    // textChanged fires for text set by code as well as by typing, so any setText on this edit
    // also writes the project's target and marks the project dirty.
    connect(targetMapEdit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        Project().TargetMapFile(S(text));
        projects_->MakeDirty();
    });
    connect(browseButton_, &QPushButton::clicked, this, [this] { BrowseTarget(); });
    return area;
}

QWidget* MainWindow::BuildConversionArea() {
    QWidget* area = Area("conversionArea");
    const FontUnits units(*area);
    area->setMinimumHeight(units.Lines(2.8));
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(units.Gaps(1, 1, 1, 1));
    row->setSpacing(units.Gap(0.875));
    convertButton_ = CommandButton(area, "convertButton", QStringLiteral("&Convert"));
    abortButton_ = CommandButton(area, "abortButton", QStringLiteral("&Abort"));
    QPushButton* viewLogButton = CommandButton(area, "viewLogButton", QStringLiteral("&View log"));
    for (QPushButton* button : {convertButton_, abortButton_, viewLogButton}) row->addWidget(button);
    row->addStretch(1);
    // Abort starts disabled, because no conversion is running when the window is built.
    abortButton_->setEnabled(false);
    // Stays recognisable as clickable while the window shows the wait cursor.
    abortButton_->setCursor(Qt::BusyCursor);
    connect(convertButton_, &QPushButton::clicked, this, [this] { StartConversion(); });
    connect(abortButton_, &QPushButton::clicked, this, [this] { Abort(); });
    connect(viewLogButton, &QPushButton::clicked, this, [this] { ViewLog(); });
    return area;
}

QWidget* MainWindow::BuildListSide() {
    QWidget* side = Area("fileListArea");
    auto* outer = new QVBoxLayout(side);
    outer->setContentsMargins(FontUnits(*side).Gaps(0.75, 1.125, 1, 0.5));
    QFrame* frame = SunkenFrame(side, "fileListFrame");
    outer->addWidget(frame);
    auto* inner = new QVBoxLayout(frame);
    // Margins equal to the frame width keep the list inside the sunken border instead of over it.
    inner->setContentsMargins(frame->frameWidth(), frame->frameWidth(), frame->frameWidth(),
                              frame->frameWidth());
    // The list refers back to this window for the project, for dialogs and for the busy state.
    fileList_ = new MapFileList(*this);
    inner->addWidget(fileList_);
    connect(fileList_, &QTreeWidget::itemSelectionChanged, this, [this] {
        // Fill, Clear and Remove set Filling while they change rows, so the selection changes they
        // cause do not reach SelectionChanged. Remove calls SelectionChanged itself when it
        // finishes.
        if (!fileList_->Filling()) SelectionChanged();
    });
    return side;
}

QWidget* MainWindow::BuildOptionSide() {
    QWidget* side = Area("optionsArea");
    const FontUnits units(*side);
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(units.Gaps(1, 1, 1, 0.625));
    entryOptions_ = new EntryOptions;
    // Entry yields the selected file, or null when no row is selected. Changed marks the project
    // dirty and tells the plan. TransformsSwitched redraws the selected row's icon.
    entryOptions_->Entry = [this] { return fileList_->SelectedFile(); };
    entryOptions_->Changed = [this] {
        projects_->MakeDirty();
        if (planPane_) planPane_->EntryChanged();
    };
    entryOptions_->TransformsSwitched = [this](const File& entry) { fileList_->UpdateSelectedIcon(entry); };
    layout->addWidget(entryOptions_);
    // The option side keeps its width, wide enough for its tabs and controls; the list and the plan share the
    // rest.
    side->setFixedWidth(std::max(units.Chars(32.25), side->minimumSizeHint().width()));
    return side;
}

QWidget* MainWindow::BuildPlanSide() {
    QWidget* side = Area("planArea");
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(FontUnits(*side).Gaps(0.5, 1, 1, 0.625));
    planPane_ = new PlanPane(side);
    // Each call builds a new vector of shared pointers in project order, so the plan gets a
    // snapshot of the entries.
    planPane_->Entries = [this] {
        std::vector<std::shared_ptr<File>> entries;
        for (const auto& entry : *Project().Files()) entries.push_back(entry);
        return entries;
    };
    // Passes the list's 1-based index, where 0 means nothing is selected.
    planPane_->SelectedIndex = [this] { return fileList_->SelectedIndex(); };
    planPane_->ClassicOnly = [this] { return ClassicOnly(); };
    layout->addWidget(planPane_);
    return side;
}

void MainWindow::BuildStatusBar() {
    auto* bar = Named(new QStatusBar, "statusBar");
    const FontUnits units(*bar);
    bar->setSizeGripEnabled(true);
    progressBar_ = Named(new QProgressBar, "progressBar");
    // The bar shows no text of its own. percentLabel_ next to it shows the percentage.
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->setTextVisible(false);
    progressBar_->setFixedSize(units.Chars(30), units.Lines(1.1));
    progressBar_->setAccessibleName(QStringLiteral("Progress"));
    percentLabel_ = Named(new ValueLabel, "percentLabel");
    // The widest value, "100%", plus one gap, so the label never changes width and the status
    // label beside it does not shift.
    percentLabel_->setFixedWidth(percentLabel_->fontMetrics().horizontalAdvance(QStringLiteral("100%")) +
                                 units.Gap());
    percentLabel_->setAlignment(Qt::AlignCenter);
    percentLabel_->setAccessibleName(QStringLiteral("Percentage"));
    statusLabel_ = Named(new ValueLabel, "statusLabel");
    statusLabel_->setMinimumWidth(units.Chars(15.75));
    statusLabel_->setAccessibleName(QStringLiteral("Status"));
    // A long path or error loses its middle; the tooltip has it whole.
    statusLabel_->ElideMode(Qt::ElideMiddle);
    bar->addWidget(progressBar_);
    bar->addWidget(percentLabel_);
    // Stretch 1 gives the status label all the width the bar and percentage leave.
    bar->addWidget(statusLabel_, 1);
    setStatusBar(bar);
}

}  // namespace duvra::ui
