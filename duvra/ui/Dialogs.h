// The program's small dialogs: map properties, About, and the two substitution-list editors. Each is built
// unshown; the caller shows it modally through Prompts::RunDialog, so tests can drive it without waiting.
#pragma once

#include <QDialog>

#include <array>
#include <memory>
#include <string>

#include "duvra/ui/Prompts.h"
#include "velkor/ctf/SubstitutionTable.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace velkor {
class MapFile;
}

namespace duvra::ui {

class Line3D;
class Panel;
class ValueLabel;

// "Mapfile properties": five values of a loaded map.
class frmProperties : public QDialog {
public:
    explicit frmProperties(QWidget* owner);
    // Fills the values from the map; the dialog keeps no reference to it.
    void ShowProperties(velkor::MapFile& MapFile);

    Panel* Panel1 = nullptr;
    ValueLabel* lblFilename = nullptr;
    ValueLabel* lblFilesize = nullptr;
    ValueLabel* lblEntityCount = nullptr;
    ValueLabel* lblBrushCount = nullptr;
    ValueLabel* lblHasWorldspawn = nullptr;
    QPushButton* cmdOK = nullptr;
};

// "About Duvra :::".
class frmAbout : public QDialog {
public:
    explicit frmAbout(QWidget* owner);

    // "Duvra ::: 2.0 (build 1)".
    static QString ProductLine();
    // "For 64-bit platforms" on a 64-bit build.
    static QString PlatformLine();
    static constexpr const char* kContact = "mailto:dev@duvra.invalid";

    Panel* ProductDescription = nullptr;
    Panel* Panel1 = nullptr;
    Panel* Panel2 = nullptr;
    QLabel* Picture1 = nullptr;
    QLabel* FileDescription = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* CopyrightNotice = nullptr;
    QLabel* mailto = nullptr;
    QLabel* Label3 = nullptr;
    Line3D* Line3D1 = nullptr;
    Panel* Panel6 = nullptr;
    Panel* Panel3 = nullptr;
    Line3D* Line3D2 = nullptr;
    QPushButton* cmdOK = nullptr;
};

// One pair of names. Cancel, Esc and the close button leave both fields empty.
class frmAddTexture : public QDialog {
public:
    frmAddTexture(QWidget* owner, std::shared_ptr<Prompts> prompts);

    // Shows the dialog modally; TexA and TexB hold what was entered, or two empty texts after a cancel.
    static void GetTextures(QWidget* owner, Prompts& runner, std::shared_ptr<Prompts> prompts, std::string& TexA,
                            std::string& TexB, const std::string& sCaption, const std::string& sType);
    void Prepare(const std::string& TexA, const std::string& TexB, const std::string& sCaption,
                 const std::string& sType);

    void reject() override;

    std::array<QLabel*, 2> Label1{};
    QLineEdit* txtBlue = nullptr;
    QLineEdit* txtRed = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void cmdOK_Click();
    std::shared_ptr<Prompts> prompts_;
};

// "Substitution list": the pairs of one list file.
class frmSubstituteLists : public QDialog {
public:
    frmSubstituteLists(QWidget* owner, std::shared_ptr<Prompts> prompts);

    // Edits the list file: reads it, shows the dialog through the prompts and, after OK, writes it back whole.
    static void ShowList(const std::string& Filename, QWidget* OwnerForm, std::shared_ptr<Prompts> prompts,
                         const std::string& sType);
    // The steps of ShowList before and after the dialog is shown.
    void Load(const std::string& Filename, const std::string& sType);
    // Writes the list after OK; false when nothing was written (cancelled, or the file could not be written).
    bool Finish(const std::string& Filename);

    QTreeWidgetItem* AddPair(const std::string& A, const std::string& B);
    void RebuildPairs();
    const velkor::SubstitutionTable& Pairs() const noexcept { return Pairs_; }
    bool Accepted = false;

    void cmdAdd_Click();
    void cmdEdit_Click();
    void cmdRemove_Click();

    Panel* Panel1 = nullptr;
    QTreeWidget* lv1 = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdRemove = nullptr;
    Line3D* Line3D1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidgetItem* Selected() const;

    std::shared_ptr<Prompts> prompts_;
    velkor::SubstitutionTable Pairs_;
    std::string ListKind;
};

}  // namespace duvra::ui
