// The option pages of one project entry: the team switches, the rotation and the flip. The pages show the
// entry the file list selects and write every edit straight back to it.
#pragma once

#include <QTabWidget>

#include <array>
#include <functional>
#include <memory>

#include "duvra/jobs/File.h"
#include "duvra/jobs/TeamSwitches.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace duvra::ui {

class OriginEdit;

class EntryOptions : public QTabWidget {
public:
    enum Page { TeamPage = 1, RotationPage = 2, FlipPage = 3 };

    explicit EntryOptions(QWidget* parent = nullptr);

    // The entry the pages edit (the file list's selection), or null.
    std::function<std::shared_ptr<File>()> Entry;
    // After every edit of the entry.
    std::function<void()> Changed;
    // After the rotation or the flip of the entry was switched on or off (the list's icon shows them).
    std::function<void(const File&)> TransformsSwitched;

    // Fills the pages from the entry; filling writes nothing back.
    void Show(const File& entry);
    // Both transforms off, as for a new project.
    void ClearTransforms();
    // Brings a page (1 to 3) forward and enables it when there is an entry to edit and editing is allowed.
    void ShowPage(int page);
    int CurrentPage() const noexcept { return currentPage_; }
    // While a job runs no page is editable.
    void Editable(bool editable);

    QWidget* teamPage = nullptr;
    QWidget* rotationPage = nullptr;
    QWidget* flipPage = nullptr;
    // In the order of kTeamSwitches.
    std::array<QCheckBox*, kTeamSwitches.size()> teamChecks{};
    QCheckBox* rotateCheck = nullptr;
    QWidget* rotationSettings = nullptr;  // enabled while rotateCheck is ticked
    std::array<QRadioButton*, 3> rotateAxisButtons{};
    QLineEdit* rotateDegreesEdit = nullptr;
    QCheckBox* rotateLockTexturesCheck = nullptr;
    OriginEdit* rotateOriginEdit = nullptr;
    QCheckBox* flipCheck = nullptr;
    QWidget* flipSettings = nullptr;  // enabled while flipCheck is ticked
    std::array<QRadioButton*, 3> flipAxisButtons{};
    QCheckBox* flipLockTexturesCheck = nullptr;
    OriginEdit* flipOriginEdit = nullptr;

private:
    QWidget* Page(const char* name);
    QWidget* BuildTeamPage();
    QWidget* BuildRotationPage();
    QWidget* BuildFlipPage();
    void ConnectEdits();
    // Runs edit on the entry unless the pages are being filled or nothing is selected, then reports the change.
    void Edit(const std::function<void(File&)>& edit);
    void DegreesEdited();
    void TransformSwitched(int page);
    void UpdateEnabled();

    QButtonGroup* rotateAxisGroup_ = nullptr;
    QButtonGroup* flipAxisGroup_ = nullptr;
    int currentPage_ = TeamPage;
    bool editable_ = true;
    bool filling_ = false;
};

}  // namespace duvra::ui
