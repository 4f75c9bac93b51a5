#include "duvra/ui/EntryOptions.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "duvra/jobs/NumberText.h"
#include "duvra/jobs/ProjectFormat.h"
#include "duvra/ui/FontUnits.h"
#include "duvra/ui/Frames.h"
#include "duvra/ui/NumberValidator.h"
#include "duvra/ui/OriginEdit.h"
#include "velkor/model/Error.h"

namespace duvra::ui {

namespace {

QString Q(const std::string& s) { return QString::fromLocal8Bit(s); }
std::string S(const QString& s) { return s.toLocal8Bit().toStdString(); }

const char* const kAxisNames[] = {"X", "Y", "Z"};

// A settings area of a page: a grid under the page's enable box.
QGridLayout* SettingsGrid(QWidget* settings) {
    auto* grid = new QGridLayout(settings);
    grid->setContentsMargins(0, 4, 0, 0);
    grid->setVerticalSpacing(4);
    return grid;
}

// The three axis buttons of a page, in a column.
QVBoxLayout* AxisButtons(QWidget* parent, QButtonGroup* group, const QString& namePrefix, const char* const tips[3],
                         std::array<QRadioButton*, 3>& buttons) {
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    for (int k = 0; k < 3; ++k) {
        auto* button = Named(new QRadioButton(QString::fromLatin1(kAxisNames[k]), parent),
                             namePrefix + QString::fromLatin1(kAxisNames[k]));
        button->setToolTip(QString::fromLatin1(tips[k]));
        button->setAccessibleName(QString::fromLatin1(tips[k]));
        button->setLayoutDirection(Qt::RightToLeft);
        group->addButton(button, k);
        column->addWidget(button);
        buttons[static_cast<std::size_t>(k)] = button;
    }
    return column;
}

// Tab enters an axis group at its checked button, as it does a group the user has moved through with the
// arrow keys; the others are reached from there with the arrows, or by a click.
void TabToChecked(QButtonGroup* group) {
    for (QAbstractButton* button : group->buttons())
        button->setFocusPolicy(button->isChecked() || !group->checkedButton() ? Qt::StrongFocus : Qt::ClickFocus);
}

// The point the boxes show, as the degrees box stores its angle: a start of a number ("-", "1e") as what it
// reads as so far, and a text that can never become one (set by code: "12-3") as 0.
velkor::vec3_t OriginOf(const OriginEdit& origin) {
    std::array<double, 3> xyz{};
    for (int i = 0; i < 3; ++i) {
        const auto input = numbertext::ReadNumberInput(S(origin.Box(i)->text()));
        if (input.State != numbertext::NumberInput::Invalid) xyz[static_cast<std::size_t>(i)] = input.Value;
    }
    return {xyz[0], xyz[1], xyz[2]};
}

}  // namespace

EntryOptions::EntryOptions(QWidget* parent) : QTabWidget(parent) {
    setObjectName(QStringLiteral("entryOptions"));
    setAccessibleName(QStringLiteral("Options"));
    setUsesScrollButtons(false);  // all three tabs in view
    setElideMode(Qt::ElideNone);
    struct Tab {
        QWidget* page;
        const char* caption;
        const char* toolTip;
    };
    const Tab tabs[] = {{BuildTeamPage(), "Team options", "Team options"},
                        {BuildRotationPage(), "Rotation", "Rotate a map"},
                        {BuildFlipPage(), "Flip", "Flip a map"}};
    for (const Tab& tab : tabs) {
        const int index = addTab(tab.page, QString::fromLatin1(tab.caption));
        setTabToolTip(index, QString::fromLatin1(tab.toolTip));
    }
    ConnectEdits();
    connect(this, &QTabWidget::currentChanged, this, [this](int index) { ShowPage(index + 1); });
}

// A page on the colour of the edit fields, as the tabbed pages of the design are.
QWidget* EntryOptions::Page(const char* name) {
    auto* page = Named(new QWidget, QString::fromLatin1(name));
    QPalette colours = page->palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Base));
    page->setPalette(colours);
    page->setAutoFillBackground(true);
    return page;
}

QWidget* EntryOptions::BuildTeamPage() {
    teamPage = Page("teamPage");
    auto* layout = new QVBoxLayout(teamPage);
    layout->setContentsMargins(6, 8, 6, 6);
    layout->setSpacing(6);
    for (std::size_t i = 0; i < kTeamSwitches.size(); ++i) {
        const TeamSwitch& row = kTeamSwitches[i];
        teamChecks[i] = CaptionedCheckBox(teamPage, QString::fromLatin1(row.ObjectName),
                                          QString::fromLatin1(row.Caption), QString::fromLatin1(row.ToolTip));
        layout->addWidget(teamChecks[i]);
    }
    layout->addStretch(1);
    return teamPage;
}

QWidget* EntryOptions::BuildRotationPage() {
    rotationPage = Page("rotationPage");
    auto* layout = new QVBoxLayout(rotationPage);
    layout->setContentsMargins(6, 8, 6, 6);
    rotateCheck = CaptionedCheckBox(rotationPage, QStringLiteral("rotateCheck"), QStringLiteral("Do rotation?"),
                                    QStringLiteral("Rotate this map"));
    layout->addWidget(rotateCheck);
    rotationSettings = Named(new QWidget(rotationPage), QStringLiteral("rotationSettings"));
    layout->addWidget(rotationSettings);
    layout->addStretch(1);

    QWidget* inner = rotationSettings;
    QGridLayout* grid = SettingsGrid(inner);
    grid->addWidget(Named(new QLabel(QStringLiteral("Rotate around axis"), inner), QStringLiteral("rotateAxisLabel")),
                    0, 0, Qt::AlignTop);
    rotateAxisGroup_ = new QButtonGroup(this);
    static const char* const kTips[] = {"Rotate map around x-axis", "Rotate map around y-axis",
                                        "Rotate map around z-axis"};
    grid->addLayout(AxisButtons(inner, rotateAxisGroup_, QStringLiteral("rotateAxis"), kTips, rotateAxisButtons), 0,
                    1, Qt::AlignRight);
    auto* degreesLabel =
        Named(new QLabel(QStringLiteral("Degrees of rotation"), inner), QStringLiteral("rotateDegreesLabel"));
    grid->addWidget(degreesLabel, 1, 0);
    rotateDegreesEdit = Named(new QLineEdit(QStringLiteral("0"), inner), QStringLiteral("rotateDegreesEdit"));
    degreesLabel->setBuddy(rotateDegreesEdit);
    rotateDegreesEdit->setAlignment(Qt::AlignRight);
    rotateDegreesEdit->setMaxLength(4);
    rotateDegreesEdit->setValidator(new NumberValidator(rotateDegreesEdit));
    rotateDegreesEdit->setToolTip(QStringLiteral("Uhhh, degrees of rotation?"));
    rotateDegreesEdit->setAccessibleName(QStringLiteral("Degrees of rotation"));
    rotateDegreesEdit->setAcceptDrops(false);
    rotateDegreesEdit->setFixedWidth(
        rotateDegreesEdit->fontMetrics().horizontalAdvance(QStringLiteral("-0000")) +
        FontUnits(*rotateDegreesEdit).Gap(1.5));
    grid->addWidget(rotateDegreesEdit, 1, 1, Qt::AlignRight);
    rotateLockTexturesCheck =
        CaptionedCheckBox(inner, QStringLiteral("rotateLockTexturesCheck"), QStringLiteral("Lock textures"),
                          QStringLiteral("Keep all textures aligned when rotating map"));
    grid->addWidget(rotateLockTexturesCheck, 2, 0, 1, 2);
    grid->addWidget(Named(new QLabel(QStringLiteral("Origin point"), inner), QStringLiteral("rotateOriginLabel")), 3,
                    0, Qt::AlignTop);
    rotateOriginEdit = Named(new OriginEdit(inner), QStringLiteral("rotateOriginEdit"));
    rotateOriginEdit->setToolTip(QStringLiteral("Origin point to rotate map around"));
    rotateOriginEdit->setAccessibleName(QStringLiteral("Origin point to rotate map around"));
    rotateOriginEdit->BoxNames(QStringLiteral("Rotation origin"));
    grid->addWidget(rotateOriginEdit, 3, 1, Qt::AlignRight);
    return rotationPage;
}

QWidget* EntryOptions::BuildFlipPage() {
    flipPage = Page("flipPage");
    auto* layout = new QVBoxLayout(flipPage);
    layout->setContentsMargins(6, 8, 6, 6);
    flipCheck = CaptionedCheckBox(flipPage, QStringLiteral("flipCheck"), QStringLiteral("Do flip?"),
                                  QStringLiteral("Flip this map"));
    layout->addWidget(flipCheck);
    flipSettings = Named(new QWidget(flipPage), QStringLiteral("flipSettings"));
    layout->addWidget(flipSettings);
    layout->addStretch(1);

    QWidget* inner = flipSettings;
    QGridLayout* grid = SettingsGrid(inner);
    grid->addWidget(Named(new QLabel(QStringLiteral("Flip around axis"), inner), QStringLiteral("flipAxisLabel")), 0,
                    0, Qt::AlignTop);
    flipAxisGroup_ = new QButtonGroup(this);
    static const char* const kTips[] = {"Flip map around x-axis", "Flip map around y-axis", "Flip map around z-axis"};
    grid->addLayout(AxisButtons(inner, flipAxisGroup_, QStringLiteral("flipAxis"), kTips, flipAxisButtons), 0, 1,
                    Qt::AlignRight);
    flipLockTexturesCheck =
        CaptionedCheckBox(inner, QStringLiteral("flipLockTexturesCheck"), QStringLiteral("Lock textures"),
                          QStringLiteral("Keep all textures aligned when flipping map"));
    grid->addWidget(flipLockTexturesCheck, 1, 0, 1, 2);
    grid->addWidget(Named(new QLabel(QStringLiteral("Origin point"), inner), QStringLiteral("flipOriginLabel")), 2, 0,
                    Qt::AlignTop);
    flipOriginEdit = Named(new OriginEdit(inner), QStringLiteral("flipOriginEdit"));
    flipOriginEdit->setToolTip(QStringLiteral("Origin point to flip map around"));
    flipOriginEdit->setAccessibleName(QStringLiteral("Origin point to flip map around"));
    flipOriginEdit->BoxNames(QStringLiteral("Flip origin"));
    grid->addWidget(flipOriginEdit, 2, 1, Qt::AlignRight);
    return flipPage;
}

void EntryOptions::Edit(const std::function<void(File&)>& edit) {
    if (filling_ || !Entry) return;
    auto entry = Entry();
    if (!entry) return;
    edit(*entry);
    if (Changed) Changed();
}

void EntryOptions::ConnectEdits() {
    for (std::size_t i = 0; i < kTeamSwitches.size(); ++i) {
        connect(teamChecks[i], &QCheckBox::toggled, this, [this, set = kTeamSwitches[i].Set](bool checked) {
            Edit([&](File& entry) { (entry.*set)(checked); });
        });
    }
    connect(rotateLockTexturesCheck, &QCheckBox::toggled, this,
            [this](bool checked) { Edit([&](File& entry) { entry.RotateLockTextures(checked); }); });
    connect(flipLockTexturesCheck, &QCheckBox::toggled, this,
            [this](bool checked) { Edit([&](File& entry) { entry.FlipLockTextures(checked); }); });
    connect(rotateAxisGroup_, &QButtonGroup::idToggled, this, [this](int k, bool checked) {
        if (!checked) return;
        TabToChecked(rotateAxisGroup_);
        Edit([&](File& entry) { entry.RotateAxis(k); });
    });
    connect(flipAxisGroup_, &QButtonGroup::idToggled, this, [this](int k, bool checked) {
        if (!checked) return;
        TabToChecked(flipAxisGroup_);
        Edit([&](File& entry) { entry.FlipAxis(k); });
    });
    connect(rotateDegreesEdit, &QLineEdit::textChanged, this, [this] { DegreesEdited(); });
    connect(rotateOriginEdit, &OriginEdit::Change, this,
            [this] { Edit([&](File& entry) { entry.RotateOrigin(OriginOf(*rotateOriginEdit)); }); });
    connect(flipOriginEdit, &OriginEdit::Change, this,
            [this] { Edit([&](File& entry) { entry.FlipOrigin(OriginOf(*flipOriginEdit)); }); });
    connect(rotateCheck, &QCheckBox::toggled, this, [this] { TransformSwitched(RotationPage); });
    connect(flipCheck, &QCheckBox::toggled, this, [this] { TransformSwitched(FlipPage); });
}

void EntryOptions::DegreesEdited() {
    if (filling_) return;
    auto entry = Entry ? Entry() : nullptr;
    const std::string text = S(rotateDegreesEdit->text());
    // A start of a number ("-", "1e") stores what it reads as so far; the empty text means 0.
    const auto input = numbertext::ReadNumberInput(text);
    const bool keeps = text.empty() || input.State != numbertext::NumberInput::Invalid;
    if (keeps && entry) entry->RotateDegrees(input.Value);
    if (Changed) Changed();
    if (!keeps) {
        // The box never keeps a text that can never become a number (only code can set one).
        const double stored = entry ? entry->RotateDegrees() : 0.0;
        rotateDegreesEdit->setText(Q(numbertext::FormatNumber(stored)));
    }
}

void EntryOptions::TransformSwitched(int page) {
    QCheckBox* box = page == RotationPage ? rotateCheck : flipCheck;
    (page == RotationPage ? rotationSettings : flipSettings)->setEnabled(box->isChecked());
    if (filling_ || !Entry) return;
    auto entry = Entry();
    if (!entry) return;
    if (page == RotationPage)
        entry->RotateMap(box->isChecked());
    else
        entry->FlipMap(box->isChecked());
    if (Changed) Changed();
    if (TransformsSwitched) TransformsSwitched(*entry);
}

void EntryOptions::Show(const File& entry) {
    filling_ = true;
    for (std::size_t i = 0; i < kTeamSwitches.size(); ++i) teamChecks[i]->setChecked((entry.*kTeamSwitches[i].Get)());
    rotateCheck->setChecked(entry.RotateMap());
    if (entry.RotateAxis() >= 0 && entry.RotateAxis() <= 2)
        rotateAxisButtons[static_cast<std::size_t>(entry.RotateAxis())]->setChecked(true);
    try {
        rotateDegreesEdit->setText(Q(numbertext::FormatNumber(entry.RotateDegrees())));
    } catch (const velkor::Error&) {
    }
    rotateLockTexturesCheck->setChecked(entry.RotateLockTextures());
    // An origin the boxes cannot show (1e20 does not fit) is left as the entry has it.
    try {
        rotateOriginEdit->Value(projectformat::FormatOrigin(entry.RotateOrigin()));
    } catch (const velkor::Error&) {
    }
    flipCheck->setChecked(entry.FlipMap());
    if (entry.FlipAxis() >= 0 && entry.FlipAxis() <= 2)
        flipAxisButtons[static_cast<std::size_t>(entry.FlipAxis())]->setChecked(true);
    flipLockTexturesCheck->setChecked(entry.FlipLockTextures());
    try {
        flipOriginEdit->Value(projectformat::FormatOrigin(entry.FlipOrigin()));
    } catch (const velkor::Error&) {
    }
    filling_ = false;
    UpdateEnabled();
}

void EntryOptions::ClearTransforms() {
    filling_ = true;
    rotateCheck->setChecked(false);
    flipCheck->setChecked(false);
    filling_ = false;
    UpdateEnabled();
}

void EntryOptions::ShowPage(int page) {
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
    const bool on = editable_ && Entry && Entry() != nullptr;
    for (QWidget* page : {teamPage, rotationPage, flipPage}) page->setEnabled(on);
    rotationSettings->setEnabled(rotateCheck->isChecked());
    flipSettings->setEnabled(flipCheck->isChecked());
}

}  // namespace duvra::ui
