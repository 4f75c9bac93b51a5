/*
 * Builds the tabbed entry options: a team page of check boxes and two transform pages, rotation
 * and flip, each made from one description table. Every control signal goes through Edit or
 * DegreesEdited, which fetch the current entry from the Entry callback, write it through a File
 * member pointer and then call Changed. Show fills the controls from an entry with filling_ set,
 * so the signals it raises write nothing back, and UpdateEnabled runs last. Pages are enabled only
 * while the options are editable and Entry yields an entry. Page numbers given to ShowPage are the
 * tab index plus one.
 */
#include "duvra/ui/EntryOptions.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <utility>

#include "duvra/text/NumberText.h"
#include "duvra/project/ProjectFormat.h"
#include "duvra/ui/FontUnits.h"
#include "duvra/ui/Frames.h"
#include "duvra/ui/NumberValidator.h"
#include "duvra/ui/OriginEdit.h"
#include "velkor/model/Error.h"

namespace duvra::ui {

namespace {

// Both conversions use the local 8-bit encoding, so text goes between std::string and QString the
// same way in each direction.
QString Q(const std::string& s) { return QString::fromLocal8Bit(s); }
std::string S(const QString& s) { return s.toLocal8Bit().toStdString(); }

// Indexed by axis number 0 to 2, which is also each radio button's id in its group.
const char* const kAxisNames[] = {"X", "Y", "Z"};

QString Latin(const char* text) {
    return QString::fromLatin1(text);
}

// A settings area of a page: a grid under the page's enable box.
QGridLayout* SettingsGrid(QWidget* settings) {
    // Only the top margin is set, to half a gap, which separates the grid from the enable box
    // above it.
    const FontUnits units(*settings);
    auto* grid = new QGridLayout(settings);
    grid->setContentsMargins(units.Gaps(0, 0.5, 0, 0));
    grid->setVerticalSpacing(units.Gap(0.5));
    return grid;
}

// The three axis buttons of a page, in a column.
QVBoxLayout* AxisButtons(QWidget* parent, QButtonGroup* group, const QString& namePrefix,
                         const std::array<const char*, 3>& tips) {
    // Each button's id equals its axis, so QButtonGroup::button and idToggled use the same numbers
    // as the entry's axis value. RightToLeft puts the caption to the left of the circle.
    auto* column = new QVBoxLayout;
    column->setSpacing(FontUnits(*parent).Gap(0.25));
    for (int axis = 0; axis < 3; ++axis) {
        const auto at = static_cast<std::size_t>(axis);
        auto* button =
            Named(new QRadioButton(Latin(kAxisNames[at]), parent), namePrefix + Latin(kAxisNames[at]));
        button->setToolTip(Latin(tips[at]));
        button->setAccessibleName(Latin(tips[at]));
        button->setLayoutDirection(Qt::RightToLeft);
        group->addButton(button, axis);
        column->addWidget(button);
    }
    return column;
}

// Tab enters an axis group at its checked button, as it does a group the user has moved through with the
// arrow keys; the others are reached from there with the arrows, or by a click.
void TabToChecked(QButtonGroup* group) {
    // When no button is checked, every button takes Tab focus so the group can still be reached.
    // Once one is checked, only that one does. It is called again after each check.
    for (QAbstractButton* button : group->buttons())
        button->setFocusPolicy(button->isChecked() || !group->checkedButton() ? Qt::StrongFocus : Qt::ClickFocus);
}

// The point the boxes show, as the degrees box stores its angle: a start of a number ("-", "1e") as what it
// reads as so far, and a text that can never become one (set by code: "12-3") as 0.
velkor::vec3_t OriginOf(const OriginEdit& origin) {
    // The array starts at zero, so a box that reads as Invalid gives 0 for its axis. For example,
    // boxes "5", "2" and "12-3" give (5, 2, 0).
    std::array<double, 3> xyz{};
    for (int i = 0; i < 3; ++i) {
        const auto input = numbertext::ReadNumberInput(S(origin.Box(i)->text()));
        if (input.State != numbertext::NumberInput::Invalid) xyz[static_cast<std::size_t>(i)] = input.Value;
    }
    return {xyz[0], xyz[1], xyz[2]};
}

// Margins of a page's content.
QMargins PageMargins(const QWidget& page) {
    return FontUnits(page).Gaps(0.75, 1, 0.75, 0.75);
}

}  // namespace

// Each transform page is described by one such table. The table holds object names, captions and
// tips, and pointers to the File members that read and write the page's settings.
struct TransformPageText {
    const char* page;  // object names: PAGEPage, PAGESettings
    const char*
        prefix;  // object names: PREFIXCheck, PREFIXAxisX, PREFIXLockTexturesCheck, PREFIXOriginEdit...
    const char* tabCaption;
    const char* tabToolTip;
    const char* enableCaption;
    const char* enableToolTip;
    const char* axisCaption;
    std::array<const char*, 3> axisToolTips;
    const char* lockToolTip;
    const char* originToolTip;
    const char* originBoxNames;  // the coordinate boxes' accessible names, before the axis
    bool hasDegrees;             // a row for the angle after the axis
    // Getter and setter pairs name the same overloaded member, for example &File::RotateMap twice.
    // The declared pointer type picks the overload.
    bool (File::*isOn)() const noexcept;
    void (File::*switchOn)(bool) noexcept;
    std::int32_t (File::*axis)() const noexcept;
    void (File::*setAxis)(std::int32_t) noexcept;
    bool (File::*locksTextures)() const noexcept;
    void (File::*lockTextures)(bool) noexcept;
    velkor::vec3_t (File::*origin)() const noexcept;
    void (File::*setOrigin)(const velkor::vec3_t&) noexcept;
};

namespace {

// Only this table sets hasDegrees, so only the rotation page gets a degrees row. The lambdas in
// ConnectTransformEdits capture these namespace-scope tables by reference.
const TransformPageText kRotation{
    "rotation",
    "rotate",
    "Rotation",
    "Rotate a map",
    "Do rotation?",
    "Rotate this map",
    "Rotate around axis",
    {"Rotate map around x-axis", "Rotate map around y-axis", "Rotate map around z-axis"},
    "Keep all textures aligned when rotating map",
    "Origin point to rotate map around",
    "Rotation origin",
    true,
    &File::RotateMap,
    &File::RotateMap,
    &File::RotateAxis,
    &File::RotateAxis,
    &File::RotateLockTextures,
    &File::RotateLockTextures,
    &File::RotateOrigin,
    &File::RotateOrigin};

const TransformPageText kFlip{"flip",
                              "flip",
                              "Flip",
                              "Flip a map",
                              "Do flip?",
                              "Flip this map",
                              "Flip around axis",
                              {"Flip map around x-axis", "Flip map around y-axis", "Flip map around z-axis"},
                              "Keep all textures aligned when flipping map",
                              "Origin point to flip map around",
                              "Flip origin",
                              false,
                              &File::FlipMap,
                              &File::FlipMap,
                              &File::FlipAxis,
                              &File::FlipAxis,
                              &File::FlipLockTextures,
                              &File::FlipLockTextures,
                              &File::FlipOrigin,
                              &File::FlipOrigin};

}  // namespace

// Connections are made after all pages exist. degreesEdit_ is created only while the rotation page
// is built, so the connection to it must come after that.
EntryOptions::EntryOptions(QWidget* parent) : QTabWidget(parent) {
    setObjectName(QStringLiteral("entryOptions"));
    setAccessibleName(QStringLiteral("Options"));
    setUsesScrollButtons(false);  // all three tabs in view
    setElideMode(Qt::ElideNone);
    pages_ = {BuildTeamPage(), BuildTransformPage(kRotation, rotation_), BuildTransformPage(kFlip, flip_)};
    const struct {
        QWidget* page;
        const char* caption;
        const char* toolTip;
    } tabs[] = {{pages_[0], "Team options", "Team options"},
                {pages_[1], kRotation.tabCaption, kRotation.tabToolTip},
                {pages_[2], kFlip.tabCaption, kFlip.tabToolTip}};
    for (const auto& tab : tabs) setTabToolTip(addTab(tab.page, Latin(tab.caption)), Latin(tab.toolTip));
    ConnectTeamEdits();
    ConnectTransformEdits(kRotation, rotation_);
    ConnectTransformEdits(kFlip, flip_);
    connect(degreesEdit_, &QLineEdit::textChanged, this, [this] { DegreesEdited(); });
    // Tab index 0, the team page, becomes page 1 in ShowPage.
    connect(this, &QTabWidget::currentChanged, this, [this](int index) { ShowPage(index + 1); });
}

// A page on the colour of the edit fields, as the tabbed pages of the design are.
QWidget* EntryOptions::ColouredPage(const QString& name) {
    auto* page = Named(new QWidget, name);
    QPalette colours = page->palette();
    // Window is given the Base colour, and autofill makes the page paint it instead of the
    // parent's background.
    colours.setColor(QPalette::Window, colours.color(QPalette::Base));
    page->setPalette(colours);
    page->setAutoFillBackground(true);
    return page;
}

QWidget* EntryOptions::BuildTeamPage() {
    QWidget* page = ColouredPage(QStringLiteral("teamPage"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(PageMargins(*page));
    layout->setSpacing(FontUnits(*page).Gap(0.75));
    for (const TeamSwitch& row : kTeamSwitches) {
        auto* box = CaptionedCheckBox(page, Latin(row.ObjectName), Latin(row.Caption), Latin(row.ToolTip));
        layout->addWidget(box);
        // The pointer is into kTeamSwitches. ConnectTeamEdits uses its Set member and Show uses
        // its Get member.
        teamChecks_.emplace_back(box, &row);
    }
    layout->addStretch(1);
    return page;
}

QWidget* EntryOptions::BuildTransformPage(const TransformPageText& text, TransformControls& controls) {
    const QString name = Latin(text.page);
    const QString prefix = Latin(text.prefix);
    QWidget* page = ColouredPage(name + QStringLiteral("Page"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(PageMargins(*page));
    controls.enable = CaptionedCheckBox(page, prefix + QStringLiteral("Check"), Latin(text.enableCaption),
                                        Latin(text.enableToolTip));
    layout->addWidget(controls.enable);
    QWidget* settings = Named(new QWidget(page), name + QStringLiteral("Settings"));
    controls.settings = settings;
    layout->addWidget(settings);
    layout->addStretch(1);

    QGridLayout* grid = SettingsGrid(settings);
    int row = 0;
    grid->addWidget(
        Named(new QLabel(Latin(text.axisCaption), settings), prefix + QStringLiteral("AxisLabel")), row, 0,
        Qt::AlignTop);
    // Rows are counted as they are added: rotation uses axis 0, degrees 1, lock 2 and origin 3,
    // while flip uses axis 0, lock 1 and origin 2.
    controls.axes = new QButtonGroup(this);
    grid->addLayout(AxisButtons(settings, controls.axes, prefix + QStringLiteral("Axis"), text.axisToolTips),
                    row++, 1, Qt::AlignRight);
    if (text.hasDegrees) AddDegreesRow(settings, row++);
    controls.lockTextures = CaptionedCheckBox(settings, prefix + QStringLiteral("LockTexturesCheck"),
                                              QStringLiteral("Lock textures"), Latin(text.lockToolTip));
    grid->addWidget(controls.lockTextures, row++, 0, 1, 2);
    grid->addWidget(
        Named(new QLabel(QStringLiteral("Origin point"), settings), prefix + QStringLiteral("OriginLabel")),
        row, 0, Qt::AlignTop);
    controls.origin = Named(new OriginEdit(settings), prefix + QStringLiteral("OriginEdit"));
    controls.origin->setToolTip(Latin(text.originToolTip));
    controls.origin->setAccessibleName(Latin(text.originToolTip));
    controls.origin->BoxNames(Latin(text.originBoxNames));
    grid->addWidget(controls.origin, row, 1, Qt::AlignRight);
    return page;
}

void EntryOptions::AddDegreesRow(QWidget* settings, int row) {
    // The settings widget's layout is the grid SettingsGrid gave it, which BuildTransformPage
    // creates before calling here.
    auto* grid = static_cast<QGridLayout*>(settings->layout());
    auto* label = Named(new QLabel(QStringLiteral("Degrees of rotation"), settings), "rotateDegreesLabel");
    grid->addWidget(label, row, 0);
    degreesEdit_ = Named(new QLineEdit(QStringLiteral("0"), settings), "rotateDegreesEdit");
    label->setBuddy(degreesEdit_);
    degreesEdit_->setAlignment(Qt::AlignRight);
    // Four characters, such as "-123", fit in a box sized for "-0000" plus a margin.
    degreesEdit_->setMaxLength(4);
    degreesEdit_->setValidator(new NumberValidator(degreesEdit_));
    degreesEdit_->setToolTip(QStringLiteral("Uhhh, degrees of rotation?"));
    degreesEdit_->setAccessibleName(QStringLiteral("Degrees of rotation"));
    degreesEdit_->setAcceptDrops(false);
    degreesEdit_->setFixedWidth(degreesEdit_->fontMetrics().horizontalAdvance(QStringLiteral("-0000")) +
                                FontUnits(*degreesEdit_).Gap(1.5));
    grid->addWidget(degreesEdit_, row, 1, Qt::AlignRight);
}

void EntryOptions::Edit(const std::function<void(File&)>& edit) {
    // filling_ is true while Show or ClearTransforms set controls, so those programmatic changes
    // are not written back. Changed is called only after an edit has been applied.
    if (filling_ || !Entry) return;
    auto entry = Entry();
    if (!entry) return;
    edit(*entry);
    if (Changed) Changed();
}

void EntryOptions::ConnectTeamEdits() {
    for (const auto& [box, row] : teamChecks_) {
        connect(box, &QCheckBox::toggled, this,
                [this, set = row->Set](bool checked) { Edit([&](File& entry) { (entry.*set)(checked); }); });
    }
}

void EntryOptions::ConnectTransformEdits(const TransformPageText& text, const TransformControls& controls) {
    connect(controls.lockTextures, &QCheckBox::toggled, this,
            [this, &text](bool checked) { Edit([&](File& entry) { (entry.*text.lockTextures)(checked); }); });
    connect(controls.axes, &QButtonGroup::idToggled, this,
            [this, &text, axes = controls.axes](int axis, bool checked) {
                // idToggled fires for the button being unchecked as well as the one being checked.
                // Only the checked one writes, so one axis change stores once.
                if (!checked) return;
                TabToChecked(axes);
                Edit([&](File& entry) { (entry.*text.setAxis)(axis); });
            });
    connect(controls.origin, &OriginEdit::Change, this, [this, &text, origin = controls.origin] {
        Edit([&](File& entry) { (entry.*text.setOrigin)(OriginOf(*origin)); });
    });
    connect(controls.enable, &QCheckBox::toggled, this,
            [this, &text, &controls] { TransformSwitched(text, controls); });
}

void EntryOptions::DegreesEdited() {
    if (filling_) return;
    // A missing Entry callback or a null entry still lets the box be corrected and Changed be
    // called. Only the store is skipped.
    auto entry = Entry ? Entry() : nullptr;
    const std::string text = S(degreesEdit_->text());
    // A start of a number ("-", "1e") stores what it reads as so far; the empty text means 0.
    const auto input = numbertext::ReadNumberInput(text);
    // For example, "12-3" set by code reads as Invalid, so nothing is stored and the box is reset
    // to the entry's stored value, or to 0 when there is no entry.
    const bool keeps = text.empty() || input.State != numbertext::NumberInput::Invalid;
    if (keeps && entry) entry->RotateDegrees(input.Value);
    if (Changed) Changed();
    if (!keeps) {
        // The box never keeps a text that can never become a number (only code can set one).
        const double stored = entry ? entry->RotateDegrees() : 0.0;
        // setText raises textChanged, so this method runs once more with the formatted text.
        degreesEdit_->setText(Q(numbertext::FormatNumber(stored)));
    }
}

void EntryOptions::TransformSwitched(const TransformPageText& text, const TransformControls& controls) {
    const bool on = controls.enable->isChecked();
    // This runs before the filling_ check, so Show and ClearTransforms still enable or disable the
    // settings area.
    controls.settings->setEnabled(on);
    if (filling_ || !Entry) return;
    auto entry = Entry();
    if (!entry) return;
    ((*entry).*text.switchOn)(on);
    if (Changed) Changed();
    // TransformsSwitched receives the entry after the switch has been stored and Changed has run.
    if (TransformsSwitched) TransformsSwitched(*entry);
}

void EntryOptions::ShowTransform(const TransformPageText& text, const TransformControls& controls,
                                 const File& entry) {
    controls.enable->setChecked((entry.*text.isOn)());
    // button returns null for an axis outside 0 to 2, and then the check stays as it was.
    if (QAbstractButton* axis = controls.axes->button((entry.*text.axis)())) axis->setChecked(true);
    controls.lockTextures->setChecked((entry.*text.locksTextures)());
    // An origin the boxes cannot show (1e20 does not fit) is left as the entry has it.
    try {
        controls.origin->Value(projectformat::FormatOrigin((entry.*text.origin)()));
    } catch (const velkor::Error&) {
    }
}

void EntryOptions::Show(const File& entry) {
    // The setChecked and setText calls below raise toggled and textChanged. filling_ makes every
    // handler skip its write.
    filling_ = true;
    for (const auto& [box, row] : teamChecks_) box->setChecked((entry.*row->Get)());
    ShowTransform(kRotation, rotation_, entry);
    try {
        // If the angle cannot be formatted, the box keeps its previous text.
        degreesEdit_->setText(Q(numbertext::FormatNumber(entry.RotateDegrees())));
    } catch (const velkor::Error&) {
    }
    ShowTransform(kFlip, flip_, entry);
    filling_ = false;
    UpdateEnabled();
}

void EntryOptions::ClearTransforms() {
    filling_ = true;
    // The entry is not touched here, because TransformSwitched returns before writing. It still
    // disables both settings areas.
    rotation_.enable->setChecked(false);
    flip_.enable->setChecked(false);
    filling_ = false;
    UpdateEnabled();
}

void EntryOptions::ShowPage(int page) {
    // Values outside TeamPage to FlipPage are ignored. setCurrentIndex emits currentChanged, which
    // calls back here with the same page, and the index check then stops the loop.
    if (page < TeamPage || page > FlipPage) return;
    currentPage_ = page;
    if (currentIndex() != page - 1) setCurrentIndex(page - 1);
    UpdateEnabled();
}

void EntryOptions::Editable(bool editable) {
    editable_ = editable;
    UpdateEnabled();
}

void EntryOptions::UpdateEnabled() {
    // Entry is called here on every update, so a callback that returns null disables all three
    // pages.
    const bool on = editable_ && Entry && Entry() != nullptr;
    for (QWidget* page : pages_) page->setEnabled(on);
    for (const TransformControls* controls : {&rotation_, &flip_})
        controls->settings->setEnabled(controls->enable->isChecked());
}

}  // namespace duvra::ui
