/*
 * Builds the program's fixed-size dialogs: the map properties box, the About box, the pair editor
 * and the substitution list editor. Each is laid out in font-based units and gets object and
 * accessible names. Text passes between std::string and QString in the local 8-bit encoding
 * through Q and S. The list editor keeps the pairs in two places, the tree the user sees and the
 * table pairs_ that Finish writes, and every add, edit or remove rebuilds pairs_ from the tree.
 * Adding and editing go through the pair dialog, whose cancel clears both fields, so its caller
 * reads back blanks and changes nothing.
 */
#include "duvra/ui/Dialogs.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "duvra/Version.h"
#include "duvra/messages/ProgramMessages.h"
#include "duvra/project/SubstitutionListFile.h"
#include "duvra/system/SystemRoutines.h"
#include "duvra/text/TextEncoding.h"
#include "duvra/ui/FontUnits.h"
#include "duvra/ui/Frames.h"
#include "duvra/ui/MainWindow.h"
#include "duvra/ui/ValueLabel.h"
#include "velkor/io/MapFile.h"

namespace duvra::ui {

namespace msg = messages;

namespace {

// Names the dialogs exchange with files and the substitution list are converted in the local 8-bit
// encoding, in both directions.
QString Q(const std::string& s) { return QString::fromLocal8Bit(s); }
std::string S(const QString& s) { return s.toLocal8Bit().toStdString(); }

// A fixed dialog without minimise and maximise buttons, kept out of the task bar, with the main window's icon.
void DialogFrame(QDialog* dialog, QWidget* owner) {
    // These flags replace any set before; only the title and the close button are asked for.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Without an owner, the icon comes from the program's resources.
    dialog->setWindowIcon(owner ? owner->windowIcon() : QIcon(QStringLiteral(":/icons/duvra.svg")));
}

// Whitespace alone counts as blank, so a field holding only spaces is refused like an empty one.
bool Blank(const QString& text) { return text.trimmed().isEmpty(); }

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// MapPropertiesDialog

MapPropertiesDialog::MapPropertiesDialog(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("mapPropertiesDialog"));
    setWindowTitle(QStringLiteral("Mapfile properties"));
    DialogFrame(this, owner);
    const FontUnits units(*this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(units.Gaps(1, 1, 1, 1));
    valuesFrame = SunkenFrame(this, "valuesFrame", true);
    valuesFrame->setMinimumSize(units.Chars(56.75), units.Lines(12.7));
    auto* grid = new QGridLayout(valuesFrame);
    grid->setContentsMargins(units.Gaps(1, 1, 1, 1));
    grid->setHorizontalSpacing(units.Gap());
    grid->setColumnStretch(1, 1);
    struct Row {
        const char* caption;
        const char* name;
        ValueLabel** value;
    };
    // Each row carries the address of the member it fills; the row with null fields stands for a
    // spacer row.
    const Row rows[] = {{"Filename:", "filenameValue", &filenameValue},
                        {"Filesize:", "fileSizeValue", &fileSizeValue},
                        {nullptr, nullptr, nullptr},  // the gap between the file and its contents
                        {"No. of entities:", "entityCountValue", &entityCountValue},
                        {"No. of brushes:", "brushCountValue", &brushCountValue},
                        {"Has worldspawn:", "worldspawnValue", &worldspawnValue}};
    int r = 0;
    for (const Row& row : rows) {
        if (!row.caption) {
            // The spacer takes a grid row of its own, so r counts it and the rows below it move
            // down one.
            grid->setRowMinimumHeight(r++, units.Gap(2));
            continue;
        }
        auto* caption = new QLabel(QString::fromLatin1(row.caption), valuesFrame);
        // The caption's object name follows from the value's: entityCountValue gives
        // entityCountLabel.
        caption->setObjectName(QString::fromLatin1(row.name).replace(QLatin1String("Value"), QLatin1String("Label")));
        auto* value = Named(new ValueLabel(valuesFrame), row.name);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The accessible name is the caption without its last character, the colon: "Filesize:"
        // gives "Filesize".
        value->setAccessibleName(QString::fromLatin1(row.caption).chopped(1));
        caption->setBuddy(value);
        grid->addWidget(caption, r, 0);
        grid->addWidget(value, r, 1);
        *row.value = value;
        ++r;
    }
    // The stretch goes to the row after the last one, so extra height collects below the values
    // instead of spreading them apart.
    grid->setRowStretch(r, 1);
    // A long path wraps instead of widening the dialog.
    filenameValue->setWordWrap(true);
    column->addWidget(valuesFrame, 1);
    okButton = CommandButton(this, "okButton", QStringLiteral("OK"));
    column->addWidget(okButton, 0, Qt::AlignHCenter);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    okButton->setDefault(true);  // Esc closes through the dialog's own reject
}

void MapPropertiesDialog::ShowProperties(velkor::MapFile& map) {
    filenameValue->setText(textencoding::ToQString(map.filename()));
    fileSizeValue->setText(textencoding::ToQString(osroutines::FormatFileSize(map.FileSize())));
    // Counts from the loaded map: entities in its entity list, and brushes over the whole map.
    entityCountValue->setText(QString::number(map.Entities()->Count()));
    brushCountValue->setText(QString::number(map.TotalBrushCount()));
    worldspawnValue->setText(
        textencoding::ToQString(msg::LoadMessage(map.GetWorldspawn() ? msg::msgTrue : msg::msgFalse)));
    // Sized to the values just set, then fixed at that size.
    adjustSize();
    setFixedSize(size());
}

// ---------------------------------------------------------------------------------------------------------
// AboutDialog

QString AboutDialog::ProductLine() {
    return QStringLiteral("%1 %2.%3 (build %4)")
        .arg(QString::fromLatin1(version::Title))
        .arg(version::Major)
        .arg(version::Minor)
        .arg(version::Revision);
}

QString AboutDialog::PlatformLine() {
    // The pointer size of the build decides the number: an 8-byte pointer gives "For 64-bit
    // platforms".
    return QStringLiteral("For %1-bit platforms").arg(static_cast<int>(sizeof(void*) * 8));
}

namespace {

// The contact address as a link the desktop opens, by mouse or keyboard.
QLabel* ContactLink(QWidget* parent, std::function<void(const std::string&)> openLink) {
    const QString contact = QString::fromLatin1(AboutDialog::kContact);
    auto* link = Named(new QLabel(parent), "contactLink");
    // The link's target is the whole contact string; the text shown leaves out its first seven
    // characters.
    link->setText(QStringLiteral("<a href=\"%1\" style=\"color:#0000c0\">%2</a>").arg(contact, contact.mid(7)));
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    link->setCursor(Qt::PointingHandCursor);
    link->setProperty("tag", contact);
    link->setAccessibleName(QStringLiteral("Contact"));
    // Activating the link, by mouse or keyboard, hands its URL in local 8-bit form to openLink;
    // without an openLink, nothing happens.
    QObject::connect(link, &QLabel::linkActivated, link, [openLink = std::move(openLink)](const QString& url) {
        if (openLink) openLink(S(url));
    });
    return link;
}

}  // namespace

AboutDialog::AboutDialog(QWidget* owner, std::function<void(const std::string&)> openLink)
    : QDialog(owner), openLink_(std::move(openLink)) {
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(QStringLiteral("About ") + QString::fromLatin1(ProgramTitle));
    DialogFrame(this, owner);
    const FontUnits units(*this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, units.Gap());
    column->setSpacing(0);

    productHeading = HeadingStrip(this, "productHeading", ProductLine());
    column->addWidget(productHeading);

    descriptionArea = Named(new QWidget(this), "descriptionArea");
    descriptionArea->setMinimumHeight(units.Lines(10.95));
    auto* row = new QHBoxLayout(descriptionArea);
    row->setContentsMargins(units.Gaps(1, 1, 1, 1));
    row->setSpacing(units.Gap(2));
    pictureFrame = SunkenFrame(descriptionArea, "pictureFrame");
    auto* frame = new QVBoxLayout(pictureFrame);
    const int border = pictureFrame->frameWidth();
    frame->setContentsMargins(border, border, border, border);
    productPicture = Named(new QLabel(pictureFrame), "productPicture");
    const QPixmap picture = QIcon(QStringLiteral(":/icons/product.svg")).pixmap(QSize(96, 96));
    productPicture->setPixmap(picture);
    productPicture->setToolTip(QStringLiteral("Sjek it out!"));
    productPicture->setAccessibleName(QStringLiteral("Product picture"));
    frame->addWidget(productPicture);
    // The frame is the pixmap's device-independent size plus one frame border on each side, so it
    // fits tightly around the picture.
    pictureFrame->setFixedSize(picture.deviceIndependentSize().toSize() + QSize(2 * border, 2 * border));
    row->addWidget(pictureFrame, 0, Qt::AlignTop);

    // BuildTexts parents its labels to descriptionArea and reads openLink_, so it has to run after
    // both are set.
    QVBoxLayout* texts = BuildTexts(units);
    row->addLayout(texts, 1);
    column->addWidget(descriptionArea);

    creditsSeparator = EtchedLine(this, "creditsSeparator");
    column->addWidget(creditsSeparator);
    creditsHeading = HeadingStrip(this, "creditsHeading", QStringLiteral("Credits"));
    column->addWidget(creditsHeading);
    creditsArea = Named(new QWidget(this), "creditsArea");
    creditsArea->setMinimumHeight(units.Lines(2.35));
    auto* credits = new QVBoxLayout(creditsArea);
    credits->setContentsMargins(units.Gaps(1, 0.5, 1, 0.5));
    auto* creditText = Named(new QLabel(QStringLiteral("Map reading and transforms by the Velkor library. Thanks to "
                                                       "the level designers who tested the conversions."),
                                        creditsArea),
                             "creditsLabel");
    creditText->setWordWrap(true);
    credits->addWidget(creditText);
    column->addWidget(creditsArea);
    buttonSeparator = EtchedLine(this, "buttonSeparator");
    column->addWidget(buttonSeparator);
    column->addSpacing(units.Gap());
    okButton = CommandButton(this, "okButton", QStringLiteral("OK"));
    okButton->setDefault(true);
    column->addWidget(okButton, 0, Qt::AlignHCenter);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    // The width is fixed first so that the wrapped labels take their heights from it; adjustSize
    // then settles the height, and setFixedSize keeps the whole box at that size.
    setFixedWidth(units.Chars(64.6));
    adjustSize();
    setFixedSize(size());
}

// The column beside the picture: what the program is, for which platform, by whom, and on which terms.
QVBoxLayout* AboutDialog::BuildTexts(const FontUnits& units) {
    auto* texts = new QVBoxLayout;
    texts->setSpacing(units.Gap(0.5));
    descriptionLabel =
        Named(new QLabel(QString::fromLatin1(version::Description), descriptionArea), "descriptionLabel");
    platformLabel = Named(new QLabel(PlatformLine(), descriptionArea), "platformLabel");
    copyrightLabel =
        Named(new QLabel(QString::fromLatin1(version::Copyright), descriptionArea), "copyrightLabel");
    copyrightLabel->setWordWrap(true);
    // openLink_ is copied here, so the member keeps its own function.
    contactLink = ContactLink(descriptionArea, openLink_);
    licenceLabel =
        Named(new QLabel(QStringLiteral("Free software: use, copy and change it as you like, at your own "
                                        "risk. Back up your maps before you convert them."),
                         descriptionArea),
              "licenceLabel");
    licenceLabel->setWordWrap(true);
    // A fixed width makes the licence text wrap into a narrow block instead of widening the
    // column.
    licenceLabel->setFixedWidth(units.Chars(27.75));
    // These four sit close together; the licence text follows after an extra gap, and the stretch
    // keeps them all at the top.
    for (QLabel* label : {descriptionLabel, platformLabel, copyrightLabel, contactLink})
        texts->addWidget(label);
    texts->addSpacing(units.Gap());
    texts->addWidget(licenceLabel);
    texts->addStretch(1);
    return texts;
}

// ---------------------------------------------------------------------------------------------------------
// SubstitutionPairDialog

SubstitutionPairDialog::SubstitutionPairDialog(QWidget* owner, std::shared_ptr<Prompts> prompts)
    : QDialog(owner), prompts_(std::move(prompts)) {
    setObjectName(QStringLiteral("substitutionPairDialog"));
    DialogFrame(this, owner);
    const FontUnits units(*this);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(units.Gaps(1, 1, 1, 1));
    // Placeholder captions until Prepare sets them from the kind.
    nameLabels[0] = Named(new QLabel(QStringLiteral("Texture A"), this), "firstNameLabel");
    nameLabels[1] = Named(new QLabel(QStringLiteral("Texture B"), this), "secondNameLabel");
    firstNameEdit = Named(new QLineEdit(this), "firstNameEdit");
    secondNameEdit = Named(new QLineEdit(this), "secondNameEdit");
    // Only the first field gets a minimum width; the second spans the same grid columns and so
    // takes the same width.
    firstNameEdit->setMinimumWidth(units.Chars(68.6));
    nameLabels[0]->setBuddy(firstNameEdit);
    nameLabels[1]->setBuddy(secondNameEdit);
    grid->addWidget(nameLabels[0], 0, 0, 1, 2);
    grid->addWidget(firstNameEdit, 1, 0, 1, 2);
    grid->addWidget(nameLabels[1], 2, 0, 1, 2);
    grid->addWidget(secondNameEdit, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    okButton = CommandButton(this, "okButton", QStringLiteral("OK"));
    cancelButton = CommandButton(this, "cancelButton", QStringLiteral("Cancel"));
    okButton->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch(1);
    grid->setRowMinimumHeight(4, units.Gap());
    grid->addLayout(buttons, 5, 0, 1, 2);
    // OK goes through Confirm, which may refuse and keep the dialog open; Cancel goes through the
    // overridden reject.
    connect(okButton, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(cancelButton, &QPushButton::clicked, this, &SubstitutionPairDialog::reject);
}

void SubstitutionPairDialog::Prepare(const std::string& first, const std::string& second, const std::string& caption,
                            const std::string& kind) {
    // With kind "Texture", the captions read "Texture A" and "Texture B", and the fields take
    // those captions as their accessible names.
    nameLabels[0]->setText(Q(kind) + QStringLiteral(" A"));
    nameLabels[1]->setText(Q(kind) + QStringLiteral(" B"));
    firstNameEdit->setAccessibleName(nameLabels[0]->text());
    secondNameEdit->setAccessibleName(nameLabels[1]->text());
    firstNameEdit->setText(Q(first));
    secondNameEdit->setText(Q(second));
    setWindowTitle(Q(caption));
    // Sized to the new captions and title, then fixed at that size.
    adjustSize();
    setFixedSize(size());
}

void SubstitutionPairDialog::Confirm() {
    // A refusal leaves the dialog open with the fields as typed.
    if (Blank(firstNameEdit->text()) || Blank(secondNameEdit->text())) {
        msg::ShowMessage(*prompts_, msg::msgSpecifyBothFields, {MessageButtons::Ok, MessageIcon::Information});
        return;
    }
    // The list holds both in lower case: "Foo" and "foo" would be one name swapped with itself.
    if (substitutionlist::ListedName(S(firstNameEdit->text())) ==
        substitutionlist::ListedName(S(secondNameEdit->text()))) {
        msg::ShowMessage(*prompts_, msg::msgFieldsEqual, {MessageButtons::Ok, MessageIcon::Information});
        return;
    }
    // The only path to accept: both fields filled, and different once listed.
    accept();
}

// Clearing both fields is how a cancel reaches AskPair's caller: it reads blanks back, and both
// callers then leave the list unchanged. Esc and the title bar's close button end up here too.
void SubstitutionPairDialog::reject() {
    firstNameEdit->clear();
    secondNameEdit->clear();
    QDialog::reject();
}

// runner shows the dialog, while prompts goes to the dialog for its own messages. first and second
// are both input and output: they fill the fields, and afterwards hold what the fields held, which
// is blank after a cancel.
void SubstitutionPairDialog::AskPair(QWidget* owner, Prompts& runner, std::shared_ptr<Prompts> prompts, std::string& first,
                                std::string& second, const std::string& caption, const std::string& kind) {
    SubstitutionPairDialog dialog(owner, std::move(prompts));
    dialog.Prepare(first, second, caption, kind);
    runner.RunDialog(dialog);
    first = S(dialog.firstNameEdit->text());
    second = S(dialog.secondNameEdit->text());
}

// ---------------------------------------------------------------------------------------------------------
// SubstitutionListDialog

SubstitutionListDialog::SubstitutionListDialog(QWidget* owner, std::shared_ptr<Prompts> prompts)
    : QDialog(owner), prompts_(std::move(prompts)) {
    setObjectName(QStringLiteral("substitutionListDialog"));
    setWindowTitle(QStringLiteral("Substitution list"));
    DialogFrame(this, owner);
    const FontUnits units(*this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(units.Gaps(1, 1, 1, 1));
    column->setSpacing(units.Gap());
    pairsFrame = SunkenFrame(this, "pairsFrame", true);
    auto* inner = new QVBoxLayout(pairsFrame);
    const int border = pairsFrame->frameWidth();
    inner->setContentsMargins(border, border, border, border);
    pairList = Named(new QTreeWidget(pairsFrame), "pairList");
    pairList->setAccessibleName(QStringLiteral("Substitution pairs"));
    pairList->setColumnCount(2);
    pairList->setRootIsDecorated(false);
    pairList->setItemsExpandable(false);
    pairList->setUniformRowHeights(true);
    pairList->setAllColumnsShowFocus(true);
    pairList->setSelectionMode(QAbstractItemView::SingleSelection);
    pairList->setFrameShape(QFrame::NoFrame);
    pairList->header()->setSectionResizeMode(QHeaderView::Stretch);
    // The filter catches Enter on the list, so that it edits the selected pair.
    pairList->installEventFilter(this);
    inner->addWidget(pairList);
    pairsFrame->setMinimumSize(units.Chars(80.5), units.Lines(17.2));
    column->addWidget(pairsFrame, 1);

    auto* edits = new QHBoxLayout;
    addButton = CommandButton(this, "addButton", QStringLiteral("&Add"));
    editButton = CommandButton(this, "editButton", QStringLiteral("&Edit"));
    removeButton = CommandButton(this, "removeButton", QStringLiteral("&Remove"));
    edits->addStretch(1);
    for (QPushButton* b : {addButton, editButton, removeButton}) edits->addWidget(b);
    column->addLayout(edits);
    buttonSeparator = EtchedLine(this, "buttonSeparator");
    column->addWidget(buttonSeparator);
    auto* closing = new QVBoxLayout;
    okButton = CommandButton(this, "okButton", QStringLiteral("OK"));
    cancelButton = CommandButton(this, "cancelButton", QStringLiteral("Cancel"));
    okButton->setDefault(true);
    closing->addWidget(okButton, 0, Qt::AlignRight);
    closing->addWidget(cancelButton, 0, Qt::AlignRight);
    column->addLayout(closing);

    connect(addButton, &QPushButton::clicked, this, [this] { AddAsked(); });
    connect(editButton, &QPushButton::clicked, this, [this] { EditSelected(); });
    connect(removeButton, &QPushButton::clicked, this, [this] { RemoveSelected(); });
    connect(pairList, &QTreeWidget::itemDoubleClicked, this, [this] { EditSelected(); });
    // Accepted records how the dialog ended; Finish writes the list only when it is true.
    connect(okButton, &QPushButton::clicked, this, [this] {
        Accepted = true;
        accept();
    });
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        Accepted = false;
        reject();
    });
    // Esc and the close button count as Cancel: no list is written that the user did not confirm.
    connect(this, &QDialog::rejected, this, [this] { Accepted = false; });
}

bool SubstitutionListDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pairList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            EditSelected();
            return true;  // not the default button's Enter
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SubstitutionListDialog::Load(const std::string& path, const std::string& kind) {
    // pairs_ holds the file's table as read, which is what Finish writes if the user changes
    // nothing.
    ReadTabFile(path, pairs_);
    kind_ = kind;
    pairList->setHeaderLabels({Q(kind) + QStringLiteral(" A"), Q(kind) + QStringLiteral(" B")});
    pairList->clear();
    // Rows with an empty cell are not shown, since AddPair refuses them, but they stay in pairs_
    // until the first add, edit or remove rebuilds it from the tree.
    for (std::size_t row = 0; row < pairs_.Rows(); ++row) AddPair(pairs_.Cell(0, row), pairs_.Cell(1, row));
    // The first pair starts as current, so Enter, Edit and Remove have a row at once.
    if (auto* first = pairList->topLevelItem(0)) pairList->setCurrentItem(first);
}

bool SubstitutionListDialog::Finish(const std::string& path) {
    // Writes only after OK; the result is WriteTabFile's.
    if (!Accepted) return false;
    return WriteTabFile(path, pairs_);
}

void SubstitutionListDialog::EditList(const std::string& path, QWidget* owner, std::shared_ptr<Prompts> prompts,
                                  const std::string& kind) {
    SubstitutionListDialog dialog(owner, prompts);
    dialog.Load(path, kind);
    // Load, then the modal run, then Finish, which writes only if OK ended the run.
    prompts->RunDialog(dialog);
    dialog.Finish(path);
}

QTreeWidgetItem* SubstitutionListDialog::AddPair(const std::string& first, const std::string& second) {
    // Returns null when either name is empty; callers check for it before they use the row.
    if (first.empty() || second.empty()) return nullptr;
    return new QTreeWidgetItem(pairList, QStringList{Q(first), Q(second)});
}

void SubstitutionListDialog::RebuildPairs() {
    velkor::SubstitutionTable pairs;
    for (int i = 0; i < pairList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = pairList->topLevelItem(i);
        pairs.AddRow(S(row->text(0)), S(row->text(1)));
    }
    // With no row left, the table is built as SubstitutionTable(1) instead of the default-built
    // one.
    if (pairs.Rows() == 0) pairs = velkor::SubstitutionTable(1);
    pairs_ = std::move(pairs);
}

QTreeWidgetItem* SubstitutionListDialog::Selected() const {
    const auto rows = pairList->selectedItems();
    // Single selection, so this is the one selected row or null.
    return rows.isEmpty() ? nullptr : rows.front();
}

void SubstitutionListDialog::AddAsked() {
    std::string a, b;
    SubstitutionPairDialog::AskPair(this, *prompts_, prompts_, a, b, "Add substitution", kind_);
    // Blanks mean the pair dialog was cancelled: nothing is added.
    if (Blank(Q(a)) || Blank(Q(b))) return;
    // As the list will hold them, and as it shows the names it read.
    a = substitutionlist::ListedName(a);
    b = substitutionlist::ListedName(b);
    // Focus goes back to the list so the keyboard can carry on there.
    pairList->setFocus();
    if (QTreeWidgetItem* row = AddPair(a, b)) {
        pairList->setCurrentItem(row);
        pairList->scrollToItem(row);
    }
    // Runs even when AddPair refused the pair, so pairs_ always matches the tree.
    RebuildPairs();
}

void SubstitutionListDialog::EditSelected() {
    QTreeWidgetItem* row = Selected();
    if (!row) return;
    // The pair dialog opens with the selected pair's names.
    std::string a = S(row->text(0)), b = S(row->text(1));
    SubstitutionPairDialog::AskPair(this, *prompts_, prompts_, a, b, "Edit substitution", kind_);
    // A cancel leaves the row as it was.
    if (Blank(Q(a)) || Blank(Q(b))) return;
    a = substitutionlist::ListedName(a);
    b = substitutionlist::ListedName(b);
    row->setText(0, Q(a));
    row->setText(1, Q(b));
    pairList->setFocus();
    RebuildPairs();
}

void SubstitutionListDialog::RemoveSelected() {
    QTreeWidgetItem* row = Selected();
    if (!row) return;
    // Shown in the confirmation as the two names joined by a hyphen.
    const std::string pair = S(row->text(0)) + "-" + S(row->text(1));
    if (msg::ShowMessage(*prompts_, msg::msgConfirmRemove, {MessageButtons::OkCancel, MessageIcon::Question},
                         {pair}) != MessageAnswer::Ok)
        return;
    // Deleting the item removes it from the tree as well.
    delete row;
    // The item the tree makes current after the deletion is selected too, since Selected, and so
    // Edit and Remove, go by the selection, not by the current item.
    if (QTreeWidgetItem* current = pairList->currentItem()) {
        current->setSelected(true);
        pairList->scrollToItem(current);
    }
    pairList->setFocus();
    // pairs_ follows the tree, now without the removed pair.
    RebuildPairs();
}

}  // namespace duvra::ui
