#include "duvra/ui/Dialogs.h"

#include <QApplication>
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
#include "duvra/jobs/SystemRoutines.h"
#include "duvra/jobs/ProgramMessages.h"
#include "duvra/jobs/SubstitutionListFile.h"
#include "duvra/jobs/TextEncoding.h"
#include "duvra/ui/Line3D.h"
#include "duvra/ui/Panel.h"
#include "duvra/ui/ValueLabel.h"
#include "duvra/ui/MainWindow.h"
#include "velkor/io/MapFile.h"

namespace duvra::ui {

namespace msg = messages;

namespace {

QString Q(const std::string& s) { return QString::fromLocal8Bit(s); }
std::string S(const QString& s) { return s.toLocal8Bit().toStdString(); }

template <typename W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = Named(new QPushButton(caption, parent), name);
    QString accessible = caption;
    b->setAccessibleName(accessible.remove(QLatin1Char('&')));
    b->setMinimumSize(Twips(1575), Twips(350));
    b->setAutoDefault(false);
    return b;
}

// A fixed dialog without minimise and maximise buttons, kept out of the task bar, with the main window's icon.
void DialogFrame(QDialog* dialog, QWidget* owner) {
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog->setWindowIcon(owner ? owner->windowIcon() : QIcon(QStringLiteral(":/icons/duvra.svg")));
}

Panel* Heading(QWidget* parent, const char* name, const QString& caption, int twips) {
    auto* panel = Named(new Panel(parent), name);
    QFont bold = parent->font();
    bold.setBold(true);
    panel->CaptionFont(bold);
    panel->Caption(caption);
    panel->BackColor(parent->palette().color(QPalette::Inactive, QPalette::Highlight));
    panel->ForeColor(parent->palette().color(QPalette::Inactive, QPalette::HighlightedText));
    panel->setMinimumHeight(Twips(twips));
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return panel;
}

bool Blank(const QString& text) { return text.trimmed().isEmpty(); }

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// frmProperties

frmProperties::frmProperties(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmProperties"));
    setWindowTitle(QStringLiteral("Mapfile properties"));
    DialogFrame(this, owner);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Twips(120), Twips(120), Twips(120), Twips(120));
    Panel1 = Named(new Panel(this), "Panel1");
    Panel1->ShowCaption(false);
    Panel1->BorderStyle(Panel::Sunken);
    Panel1->BackColor(palette().color(QPalette::Base));
    Panel1->setMinimumSize(Twips(5175), Twips(2655));
    auto* grid = new QGridLayout(Panel1);
    grid->setContentsMargins(Twips(120), Twips(120), Twips(120), Twips(120));
    grid->setHorizontalSpacing(Twips(120));
    grid->setColumnStretch(1, 1);
    struct Row {
        const char* caption;
        const char* name;
        ValueLabel** value;
    };
    const Row rows[] = {{"Filename:", "lblFilename", &lblFilename},
                        {"Filesize:", "lblFilesize", &lblFilesize},
                        {nullptr, nullptr, nullptr},  // the gap between the file and its contents
                        {"No. of entities:", "lblEntityCount", &lblEntityCount},
                        {"No. of brushes:", "lblBrushCount", &lblBrushCount},
                        {"Has worldspawn:", "lblHasWorldspawn", &lblHasWorldspawn}};
    int r = 0;
    for (const Row& row : rows) {
        if (!row.caption) {
            grid->setRowMinimumHeight(r++, Twips(240));
            continue;
        }
        auto* caption = new QLabel(QString::fromLatin1(row.caption), Panel1);
        caption->setObjectName(QStringLiteral("Label_") + QString::fromLatin1(row.name).mid(3));
        auto* value = Named(new ValueLabel(Panel1), row.name);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setAccessibleName(QString::fromLatin1(row.caption).chopped(1));
        caption->setBuddy(value);
        grid->addWidget(caption, r, 0);
        grid->addWidget(value, r, 1);
        *row.value = value;
        ++r;
    }
    grid->setRowStretch(r, 1);
    lblFilename->setWordWrap(true);
    column->addWidget(Panel1, 1);
    cmdOK = Button(this, "cmdOK", QStringLiteral("OK"));
    column->addWidget(cmdOK, 0, Qt::AlignHCenter);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    cmdOK->setDefault(true);  // Esc closes through the dialog's own reject
}

void frmProperties::ShowProperties(velkor::MapFile& MapFile) {
    lblFilename->setText(textencoding::ToQString(MapFile.filename()));
    lblFilesize->setText(textencoding::ToQString(osroutines::FormatFileSize(MapFile.FileSize())));
    lblEntityCount->setText(QString::number(MapFile.Entities()->Count()));
    lblBrushCount->setText(QString::number(MapFile.TotalBrushCount()));
    lblHasWorldspawn->setText(
        textencoding::ToQString(msg::LoadMessage(MapFile.GetWorldspawn() ? msg::msgTrue : msg::msgFalse)));
    adjustSize();
    setFixedSize(size());
}

// ---------------------------------------------------------------------------------------------------------
// frmAbout

QString frmAbout::ProductLine() {
    return QStringLiteral("%1 %2.%3 (build %4)")
        .arg(QString::fromLatin1(version::Title))
        .arg(version::Major)
        .arg(version::Minor)
        .arg(version::Revision);
}

QString frmAbout::PlatformLine() {
    return QStringLiteral("For %1-bit platforms").arg(static_cast<int>(sizeof(void*) * 8));
}

frmAbout::frmAbout(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About ") + QString::fromLatin1(ProgramTitle));
    DialogFrame(this, owner);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, Twips(120));
    column->setSpacing(0);

    ProductDescription = Heading(this, "ProductDescription", ProductLine(), 255);
    column->addWidget(ProductDescription);

    Panel1 = Named(new Panel(this), "Panel1");
    Panel1->ShowCaption(false);
    Panel1->setMinimumHeight(Twips(2295));
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(Twips(120), Twips(120), Twips(120), Twips(120));
    row->setSpacing(Twips(240));
    Panel2 = Named(new Panel(Panel1), "Panel2");
    Panel2->ShowCaption(false);
    Panel2->BorderStyle(Panel::Sunken);
    auto* frame = new QVBoxLayout(Panel2);
    frame->setContentsMargins(1, 1, 1, 1);
    Picture1 = Named(new QLabel(Panel2), "Picture1");
    const QPixmap picture = QIcon(QStringLiteral(":/icons/product.svg")).pixmap(QSize(96, 96));
    Picture1->setPixmap(picture);
    Picture1->setToolTip(QStringLiteral("Sjek it out!"));
    Picture1->setAccessibleName(QStringLiteral("Product picture"));
    frame->addWidget(Picture1);
    Panel2->setFixedSize(picture.deviceIndependentSize().toSize() + QSize(2, 2));
    row->addWidget(Panel2, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(Twips(60));
    FileDescription = Named(new QLabel(QString::fromLatin1(version::Description), Panel1), "FileDescription");
    Label1 = Named(new QLabel(PlatformLine(), Panel1), "Label1");
    CopyrightNotice = Named(new QLabel(QString::fromLatin1(version::Copyright), Panel1), "CopyrightNotice");
    CopyrightNotice->setWordWrap(true);
    const QString contact = QString::fromLatin1(kContact);
    mailto = Named(new QLabel(Panel1), "mailto");
    mailto->setText(QStringLiteral("<a href=\"%1\" style=\"color:#0000c0\">%2</a>").arg(contact, contact.mid(7)));
    mailto->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    mailto->setCursor(Qt::PointingHandCursor);
    mailto->setProperty("tag", contact);
    mailto->setAccessibleName(QStringLiteral("Contact"));
    connect(mailto, &QLabel::linkActivated, this,
            [](const QString& link) { osroutines::ShellOpen(S(link)); });
    Label3 = Named(new QLabel(QStringLiteral("Free software: use, copy and change it as you like, at your own "
                                             "risk. Back up your maps before you convert them."),
                              Panel1),
                   "Label3");
    Label3->setWordWrap(true);
    Label3->setFixedWidth(Twips(2535));
    for (QLabel* label : {FileDescription, Label1, CopyrightNotice, mailto}) texts->addWidget(label);
    texts->addSpacing(Twips(120));
    texts->addWidget(Label3);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    column->addWidget(Panel1);

    Line3D1 = Named(new Line3D(this), "Line3D1");
    column->addWidget(Line3D1);
    Panel6 = Heading(this, "Panel6", QStringLiteral("Credits"), 255);
    column->addWidget(Panel6);
    Panel3 = Named(new Panel(this), "Panel3");
    Panel3->ShowCaption(false);
    Panel3->setMinimumHeight(Twips(495));
    auto* credits = new QVBoxLayout(Panel3);
    credits->setContentsMargins(Twips(120), Twips(60), Twips(120), Twips(60));
    auto* creditText = Named(new QLabel(QStringLiteral("Map reading and transforms by the Velkor library. Thanks to "
                                                       "the level designers who tested the conversions."),
                                        Panel3),
                             "lblCredits");
    creditText->setWordWrap(true);
    credits->addWidget(creditText);
    column->addWidget(Panel3);
    Line3D2 = Named(new Line3D(this), "Line3D2");
    column->addWidget(Line3D2);
    column->addSpacing(Twips(120));
    cmdOK = Button(this, "cmdOK", QStringLiteral("OK"));
    cmdOK->setDefault(true);
    column->addWidget(cmdOK, 0, Qt::AlignHCenter);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    setFixedWidth(Twips(4695) + Twips(1200));
    adjustSize();
    setFixedSize(size());
}

// ---------------------------------------------------------------------------------------------------------
// frmAddTexture

frmAddTexture::frmAddTexture(QWidget* owner, std::shared_ptr<Prompts> prompts)
    : QDialog(owner), prompts_(std::move(prompts)) {
    setObjectName(QStringLiteral("frmAddTexture"));
    DialogFrame(this, owner);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(Twips(120), Twips(120), Twips(120), Twips(120));
    Label1[0] = Named(new QLabel(QStringLiteral("Texture A"), this), "Label1_0");
    Label1[1] = Named(new QLabel(QStringLiteral("Texture B"), this), "Label1_1");
    txtBlue = Named(new QLineEdit(this), "txtBlue");
    txtRed = Named(new QLineEdit(this), "txtRed");
    txtBlue->setMinimumWidth(Twips(6255));
    Label1[0]->setBuddy(txtBlue);
    Label1[1]->setBuddy(txtRed);
    grid->addWidget(Label1[0], 0, 0, 1, 2);
    grid->addWidget(txtBlue, 1, 0, 1, 2);
    grid->addWidget(Label1[1], 2, 0, 1, 2);
    grid->addWidget(txtRed, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    cmdOK = Button(this, "cmdOK", QStringLiteral("OK"));
    cmdCancel = Button(this, "cmdCancel", QStringLiteral("Cancel"));
    cmdOK->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addStretch(1);
    grid->setRowMinimumHeight(4, Twips(120));
    grid->addLayout(buttons, 5, 0, 1, 2);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &frmAddTexture::reject);
}

void frmAddTexture::Prepare(const std::string& TexA, const std::string& TexB, const std::string& sCaption,
                            const std::string& sType) {
    Label1[0]->setText(Q(sType) + QStringLiteral(" A"));
    Label1[1]->setText(Q(sType) + QStringLiteral(" B"));
    txtBlue->setAccessibleName(Label1[0]->text());
    txtRed->setAccessibleName(Label1[1]->text());
    txtBlue->setText(Q(TexA));
    txtRed->setText(Q(TexB));
    setWindowTitle(Q(sCaption));
    adjustSize();
    setFixedSize(size());
}

void frmAddTexture::cmdOK_Click() {
    if (Blank(txtBlue->text()) || Blank(txtRed->text())) {
        msg::ShowMessage(*prompts_, msg::msgSpecifyBothFields, MsgBoxStyle::vbInformation);
        return;
    }
    if (txtBlue->text() == txtRed->text()) {
        msg::ShowMessage(*prompts_, msg::msgFieldsEqual, MsgBoxStyle::vbInformation);
        return;
    }
    accept();
}

void frmAddTexture::reject() {
    txtBlue->clear();
    txtRed->clear();
    QDialog::reject();
}

void frmAddTexture::GetTextures(QWidget* owner, Prompts& runner, std::shared_ptr<Prompts> prompts, std::string& TexA,
                                std::string& TexB, const std::string& sCaption, const std::string& sType) {
    frmAddTexture dialog(owner, std::move(prompts));
    dialog.Prepare(TexA, TexB, sCaption, sType);
    runner.RunDialog(dialog);
    TexA = S(dialog.txtBlue->text());
    TexB = S(dialog.txtRed->text());
}

// ---------------------------------------------------------------------------------------------------------
// frmSubstituteLists

frmSubstituteLists::frmSubstituteLists(QWidget* owner, std::shared_ptr<Prompts> prompts)
    : QDialog(owner), prompts_(std::move(prompts)) {
    setObjectName(QStringLiteral("frmSubstituteLists"));
    setWindowTitle(QStringLiteral("Substitution list"));
    DialogFrame(this, owner);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Twips(120), Twips(120), Twips(120), Twips(120));
    column->setSpacing(Twips(120));
    Panel1 = Named(new Panel(this), "Panel1");
    Panel1->ShowCaption(false);
    Panel1->BorderStyle(Panel::Sunken);
    Panel1->BackColor(palette().color(QPalette::Base));
    auto* inner = new QVBoxLayout(Panel1);
    inner->setContentsMargins(1, 1, 1, 1);
    lv1 = Named(new QTreeWidget(Panel1), "lv1");
    lv1->setAccessibleName(QStringLiteral("Substitution pairs"));
    lv1->setColumnCount(2);
    lv1->setRootIsDecorated(false);
    lv1->setItemsExpandable(false);
    lv1->setUniformRowHeights(true);
    lv1->setAllColumnsShowFocus(true);
    lv1->setSelectionMode(QAbstractItemView::SingleSelection);
    lv1->setFrameShape(QFrame::NoFrame);
    lv1->header()->setSectionResizeMode(QHeaderView::Stretch);
    lv1->installEventFilter(this);
    inner->addWidget(lv1);
    Panel1->setMinimumSize(Twips(7335), Twips(3600));
    column->addWidget(Panel1, 1);

    auto* edits = new QHBoxLayout;
    cmdAdd = Button(this, "cmdAdd", QStringLiteral("&Add"));
    cmdEdit = Button(this, "cmdEdit", QStringLiteral("&Edit"));
    cmdRemove = Button(this, "cmdRemove", QStringLiteral("&Remove"));
    edits->addStretch(1);
    for (QPushButton* b : {cmdAdd, cmdEdit, cmdRemove}) edits->addWidget(b);
    column->addLayout(edits);
    Line3D1 = Named(new Line3D(this), "Line3D1");
    column->addWidget(Line3D1);
    auto* closing = new QVBoxLayout;
    cmdOK = Button(this, "cmdOK", QStringLiteral("OK"));
    cmdCancel = Button(this, "cmdCancel", QStringLiteral("Cancel"));
    cmdOK->setDefault(true);
    closing->addWidget(cmdOK, 0, Qt::AlignRight);
    closing->addWidget(cmdCancel, 0, Qt::AlignRight);
    column->addLayout(closing);

    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { cmdEdit_Click(); });
    connect(cmdRemove, &QPushButton::clicked, this, [this] { cmdRemove_Click(); });
    connect(lv1, &QTreeWidget::itemDoubleClicked, this, [this] { cmdEdit_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        Accepted = true;
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        Accepted = false;
        reject();
    });
    // Esc and the close button count as Cancel: no list is written that the user did not confirm.
    connect(this, &QDialog::rejected, this, [this] { Accepted = false; });
}

bool frmSubstituteLists::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lv1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cmdEdit_Click();
            return true;  // not the default button's Enter
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmSubstituteLists::Load(const std::string& Filename, const std::string& sType) {
    ReadTabFile(Filename, Pairs_);
    ListKind = sType;
    lv1->setHeaderLabels({Q(sType) + QStringLiteral(" A"), Q(sType) + QStringLiteral(" B")});
    lv1->clear();
    for (std::size_t row = 0; row < Pairs_.Rows(); ++row) AddPair(Pairs_.Cell(0, row), Pairs_.Cell(1, row));
    if (auto* first = lv1->topLevelItem(0)) lv1->setCurrentItem(first);
}

bool frmSubstituteLists::Finish(const std::string& Filename) {
    if (!Accepted) return false;
    return WriteTabFile(Filename, Pairs_);
}

void frmSubstituteLists::ShowList(const std::string& Filename, QWidget* OwnerForm, std::shared_ptr<Prompts> prompts,
                                  const std::string& sType) {
    frmSubstituteLists dialog(OwnerForm, prompts);
    dialog.Load(Filename, sType);
    prompts->RunDialog(dialog);
    dialog.Finish(Filename);
}

QTreeWidgetItem* frmSubstituteLists::AddPair(const std::string& A, const std::string& B) {
    if (A.empty() || B.empty()) return nullptr;
    return new QTreeWidgetItem(lv1, QStringList{Q(A), Q(B)});
}

void frmSubstituteLists::RebuildPairs() {
    velkor::SubstitutionTable pairs;
    for (int i = 0; i < lv1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = lv1->topLevelItem(i);
        pairs.AddRow(S(row->text(0)), S(row->text(1)));
    }
    if (pairs.Rows() == 0) pairs = velkor::SubstitutionTable(1);
    Pairs_ = std::move(pairs);
}

QTreeWidgetItem* frmSubstituteLists::Selected() const {
    const auto rows = lv1->selectedItems();
    return rows.isEmpty() ? nullptr : rows.front();
}

void frmSubstituteLists::cmdAdd_Click() {
    std::string a, b;
    frmAddTexture::GetTextures(this, *prompts_, prompts_, a, b, "Add substitution", ListKind);
    if (Blank(Q(a)) || Blank(Q(b))) return;
    lv1->setFocus();
    if (QTreeWidgetItem* row = AddPair(a, b)) {
        lv1->setCurrentItem(row);
        lv1->scrollToItem(row);
    }
    RebuildPairs();
}

void frmSubstituteLists::cmdEdit_Click() {
    QTreeWidgetItem* row = Selected();
    if (!row) return;
    std::string a = S(row->text(0)), b = S(row->text(1));
    frmAddTexture::GetTextures(this, *prompts_, prompts_, a, b, "Edit substitution", ListKind);
    if (Blank(Q(a)) || Blank(Q(b))) return;
    row->setText(0, Q(a));
    row->setText(1, Q(b));
    lv1->setFocus();
    RebuildPairs();
}

void frmSubstituteLists::cmdRemove_Click() {
    QTreeWidgetItem* row = Selected();
    if (!row) return;
    const std::string pair = S(row->text(0)) + "-" + S(row->text(1));
    if (msg::ShowMessage(*prompts_, msg::msgConfirmRemove, MsgBoxStyle::vbOKCancel | MsgBoxStyle::vbQuestion,
                         {pair}) != MsgBoxResult::vbOK)
        return;
    delete row;
    if (QTreeWidgetItem* current = lv1->currentItem()) {
        current->setSelected(true);
        lv1->scrollToItem(current);
    }
    lv1->setFocus();
    RebuildPairs();
}

}  // namespace duvra::ui
