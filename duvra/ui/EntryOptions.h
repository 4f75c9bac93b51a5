// The option pages of one project entry: the team switches, the rotation and the flip. The pages show the
// entry the file list selects and write every edit straight back to it.
#pragma once

#include <QTabWidget>

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "duvra/project/File.h"
#include "duvra/project/TeamSwitches.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;

namespace duvra::ui {

class OriginEdit;
// What a transform page (the rotation's or the flip's) says and which fields of an entry it edits.
struct TransformPageText;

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

private:
  // The controls of a transform page.
  struct TransformControls {
      QCheckBox* enable = nullptr;
      QWidget* settings = nullptr;  // enabled while enable is ticked
      QButtonGroup* axes = nullptr;
      QCheckBox* lockTextures = nullptr;
      OriginEdit* origin = nullptr;
  };

  QWidget* ColouredPage(const QString& name);
  QWidget* BuildTeamPage();
  QWidget* BuildTransformPage(const TransformPageText& text, TransformControls& controls);
  // The rotation's own row of its settings grid.
  void AddDegreesRow(QWidget* settings, int row);
  void ConnectTeamEdits();
  void ConnectTransformEdits(const TransformPageText& text, const TransformControls& controls);
  // Runs edit on the entry unless the pages are being filled or nothing is selected, then reports the change.
  void Edit(const std::function<void(File&)>& edit);
  void DegreesEdited();
  void TransformSwitched(const TransformPageText& text, const TransformControls& controls);
  void ShowTransform(const TransformPageText& text, const TransformControls& controls, const File& entry);
  void UpdateEnabled();

  std::array<QWidget*, 3> pages_{};  // in the order of Page
  // Each team switch's check box.
  std::vector<std::pair<QCheckBox*, const TeamSwitch*>> teamChecks_;
  TransformControls rotation_;
  TransformControls flip_;
  QLineEdit* degreesEdit_ = nullptr;  // of the rotation
  int currentPage_ = TeamPage;
  bool editable_ = true;
  bool filling_ = false;
};

}  // namespace duvra::ui
