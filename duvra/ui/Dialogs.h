// The program's small dialogs: map properties, About, and the two substitution-list editors. Each is built
// unshown; the caller shows it modally through Prompts::RunDialog, so tests can drive it without waiting.
#pragma once

#include <QDialog>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "duvra/ui/Prompts.h"
#include "velkor/ctf/SubstitutionTable.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace velkor {
class MapFile;
}

namespace duvra::ui {

class FontUnits;
class ValueLabel;

// "Mapfile properties": five values of a loaded map.
class MapPropertiesDialog : public QDialog {
public:
    explicit MapPropertiesDialog(QWidget* owner);
    // Fills the values from the map; the dialog keeps no reference to it.
    void ShowProperties(velkor::MapFile& map);

    QFrame* valuesFrame = nullptr;
    ValueLabel* filenameValue = nullptr;
    ValueLabel* fileSizeValue = nullptr;
    ValueLabel* entityCountValue = nullptr;
    ValueLabel* brushCountValue = nullptr;
    ValueLabel* worldspawnValue = nullptr;
    QPushButton* okButton = nullptr;
};

// "About Duvra :::".
class AboutDialog : public QDialog {
public:
    // openLink opens the contact link with the desktop's program for it.
    explicit AboutDialog(QWidget* owner, std::function<void(const std::string&)> openLink = {});

    // "Duvra ::: 2.0 (build 1)".
    static QString ProductLine();
    // "For 64-bit platforms" on a 64-bit build.
    static QString PlatformLine();
    static constexpr const char* kContact = "mailto:dev@duvra.invalid";

    QLabel* productHeading = nullptr;
    QWidget* descriptionArea = nullptr;
    QFrame* pictureFrame = nullptr;
    QLabel* productPicture = nullptr;
    QLabel* descriptionLabel = nullptr;
    QLabel* platformLabel = nullptr;
    QLabel* copyrightLabel = nullptr;
    QLabel* contactLink = nullptr;
    QLabel* licenceLabel = nullptr;
    QFrame* creditsSeparator = nullptr;
    QLabel* creditsHeading = nullptr;
    QWidget* creditsArea = nullptr;
    QFrame* buttonSeparator = nullptr;
    QPushButton* okButton = nullptr;

  private:
    QVBoxLayout* BuildTexts(const FontUnits& units);

    std::function<void(const std::string&)> openLink_;
};

// One pair of names. Cancel, Esc and the close button leave both fields empty.
class SubstitutionPairDialog : public QDialog {
public:
    SubstitutionPairDialog(QWidget* owner, std::shared_ptr<Prompts> prompts);

    // Shows the dialog modally; first and second hold what was entered, or two empty texts after a cancel.
    static void AskPair(QWidget* owner, Prompts& runner, std::shared_ptr<Prompts> prompts, std::string& first,
                            std::string& second, const std::string& caption, const std::string& kind);
    void Prepare(const std::string& first, const std::string& second, const std::string& caption,
                 const std::string& kind);

    void reject() override;

    std::array<QLabel*, 2> nameLabels{};
    QLineEdit* firstNameEdit = nullptr;
    QLineEdit* secondNameEdit = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

private:
    void Confirm();
    std::shared_ptr<Prompts> prompts_;
};

// "Substitution list": the pairs of one list file.
class SubstitutionListDialog : public QDialog {
public:
    SubstitutionListDialog(QWidget* owner, std::shared_ptr<Prompts> prompts);

    // Edits the list file: reads it, shows the dialog through the prompts and, after OK, writes it back whole.
    static void EditList(const std::string& path, QWidget* owner, std::shared_ptr<Prompts> prompts,
                         const std::string& kind);
    // The steps of EditList before and after the dialog is shown.
    void Load(const std::string& path, const std::string& kind);
    // Writes the list after OK; false when nothing was written (cancelled, or the file could not be written).
    bool Finish(const std::string& path);

    QTreeWidgetItem* AddPair(const std::string& first, const std::string& second);
    void RebuildPairs();
    const velkor::SubstitutionTable& Pairs() const noexcept { return pairs_; }
    bool Accepted = false;

    void AddAsked();
    void EditSelected();
    void RemoveSelected();

    QFrame* pairsFrame = nullptr;
    QTreeWidget* pairList = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* editButton = nullptr;
    QPushButton* removeButton = nullptr;
    QFrame* buttonSeparator = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidgetItem* Selected() const;

    std::shared_ptr<Prompts> prompts_;
    velkor::SubstitutionTable pairs_;
    std::string kind_;
};

}  // namespace duvra::ui
