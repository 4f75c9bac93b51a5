// The plan pane beside the option pages: the selected entry (or every entry at once) seen from above, the
// front or the side, placed as its options will transform it. Maps load on a worker thread, once per file
// state; an option change only places the cached geometry again.
#pragma once

#include <QImage>
#include <QTransform>
#include <QWidget>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "duvra/project/File.h"
#include "duvra/plan/MapGeometry.h"
#include "duvra/plan/PlanDrawing.h"
#include "duvra/ui/NewestTaskThread.h"
#include "velkor/control/OperationControl.h"

class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QToolButton;

namespace duvra::ui {

// Paints plan shapes, zoomed with the wheel about the cursor, panned by dragging; F or Home fits the whole. The
// picture is drawn on a thread of its own: until it is ready the view shows the last one, moved and scaled to the
// current zoom; a picture that a newer change overtook is dropped.
class PlanView : public QWidget {
    Q_OBJECT
public:
    explicit PlanView(QWidget* parent = nullptr);
    // Stops a drawing and waits for it: it gives up at its next check.
    ~PlanView() override;

    // The shapes to show, brush faces as convex outlines. The view keeps its zoom and place once the user chose
    // them, else fits the whole.
    void Show(std::vector<plan::PlanShapes> maps);
    const std::vector<plan::PlanShapes>& Shapes() const noexcept { return *maps_; }
    // Whether the picture shown is not yet the one of the shapes and zoom.
    bool Drawing() const noexcept { return shown_ != requested_; }
    const QImage& Picture() const noexcept { return picture_; }
    // Everything in view, and from now on after every change until the user zooms or pans.
    void Fit();
    bool Fitted() const noexcept { return fitted_; }
    // Scales by factor keeping the map point under pixel where it is.
    void ZoomAbout(QPointF pixel, double factor);
    // From map units in the view's plane to the widget's pixels.
    QTransform ToPixels() const;
    QSize sizeHint() const override { return {200, 200}; }

signals:
    // The picture of the current shapes and zoom is on screen.
    void PictureShown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FitNow();
    // Asks the drawing thread for the picture of what is to be shown now.
    void RequestPicture();
    // On the window's thread, once the drawing thread has a picture.
    Q_INVOKABLE void TakePicture();

    std::shared_ptr<const std::vector<plan::PlanShapes>> maps_;
    double scale_ = 1;  // pixels per map unit
    QPointF centre_;    // the map point at the widget's centre
    bool fitted_ = true;
    std::optional<QPointF> dragFrom_;

    QImage picture_;
    QTransform pictureToPixels_;  // the zoom the picture was drawn for
    std::uint64_t requested_ = 0, shown_ = 0;
    struct Drawn {
        std::uint64_t number = 0;
        QImage picture;
        QTransform toPixels;
    };
    std::mutex drawnLock_;
    std::optional<Drawn> drawn_;  // handed from the drawing thread
    NewestTaskThread drawer_;
};

class PlanPane : public QWidget {
    Q_OBJECT
public:
    explicit PlanPane(QWidget* parent = nullptr);
    // Aborts a running load and waits for it.
    ~PlanPane() override;

    // The project's entries, the selected one (from 1; 0 for none) and whether maps are read in the classic
    // form only: asked whenever the pane refreshes.
    std::function<std::vector<std::shared_ptr<File>>()> Entries;
    std::function<int()> SelectedIndex;
    std::function<bool()> ClassicOnly;

    // Reads a map's geometry on the worker thread, telling progress (0 to 100) to the control and stopping
    // once it is cancelled; raises an exception with the reason when the map cannot be read. Replaceable.
    using Loader = std::function<plan::MapGeometry(const std::string& path, bool classicOnly,
                                                   const std::shared_ptr<velkor::OperationControl>& control)>;
    Loader Load;
    static plan::MapGeometry LoadGeometry(const std::string& path, bool classicOnly,
                                          const std::shared_ptr<velkor::OperationControl>& control);

    // The selection, the list or the reading setting changed: loads what is missing, fits and redraws.
    void Refresh();
    // The selected entry's options changed: places the cached maps again, loads nothing.
    void EntryChanged();
    // While the window converts, the pane reads nothing: the job has both cores and the memory for its maps. A
    // load running when the hold starts is stopped; what is missing loads when it ends.
    void HoldLoads(bool hold);
    bool Loading() const noexcept { return loading_; }
    // Whether the pane's placement of the shown maps or the view's picture of it is still being made.
    bool Drawing() const noexcept { return placed_ != placeRequested_ || planView->Drawing(); }
    // Called on the placing thread as each placement starts, with the question whether a newer change or the
    // pane's close overtook it; for tests that hold a placement there.
    std::function<void(const std::function<bool()>& overtaken)> PlacementStarted;
    plan::View CurrentView() const noexcept { return view_; }
    bool Merged() const noexcept;

signals:
    // A load ended and the pane shows its outcome (the map, or its error).
    void LoadFinished();
    // The picture of the latest change is on screen.
    void Drawn();

public:
    QToolButton* topButton = nullptr;
    QToolButton* frontButton = nullptr;
    QToolButton* sideButton = nullptr;
    QToolButton* mergedButton = nullptr;
    QToolButton* fitButton = nullptr;
    PlanView* planView = nullptr;
    QProgressBar* progress = nullptr;
    QLabel* errorLabel = nullptr;

private:
    QToolButton* ToolButton(QHBoxLayout* row, const char* name, const QString& text, const QString& accessible);
    QHBoxLayout* BuildCommands();
    QLabel* BuildErrorLabel();
    // A map as read, for the file state it was read from.
    struct FileState {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type modified;
        bool classicOnly = false;
        bool exists = false;
        friend bool operator==(const FileState&, const FileState&) = default;
    };
    struct Cached {
        FileState state;
        std::shared_ptr<const plan::MapGeometry> geometry;  // null when the map could not be read
        std::string error;
    };
    FileState StateOf(const std::string& path) const;
    // The entries shown, with their positions (from 1).
    std::vector<std::pair<int, std::shared_ptr<File>>> Shown() const;
    bool Current(const std::string& path) const;
    void StartNextLoad();
    void LoadEnded(const std::string& path, FileState state,
                   std::shared_ptr<const plan::MapGeometry> geometry, const std::string& error);
    void Redraw();
    // On the window's thread, handed over from the loader and the placing thread.
    Q_INVOKABLE void ShowLoadProgress();
    Q_INVOKABLE void TakeLoad();
    Q_INVOKABLE void TakePlacement();

    std::map<std::string, Cached> cache_;
    plan::View view_ = plan::View::top;
    QButtonGroup* viewGroup_ = nullptr;
    std::thread worker_;
    std::shared_ptr<velkor::OperationControl> control_;  // of the running or last load
    std::string loadingPath_;
    bool loading_ = false;
    bool held_ = false;

    // The loader's outcome and progress, handed to the window's thread.
    struct Loaded {
        std::string path;
        FileState state;
        std::shared_ptr<const plan::MapGeometry> geometry;
        std::string error;
    };
    std::mutex handOverLock_;
    std::optional<Loaded> loaded_;
    std::shared_ptr<std::atomic<int>> loadPercent_ = std::make_shared<std::atomic<int>>(0);

    // Placing the shown maps for the view, numbered; an outcome other than the latest is dropped.
    std::uint64_t placeRequested_ = 0, placed_ = 0;
    struct Placed {
        std::uint64_t number = 0;
        std::vector<plan::PlanShapes> maps;
    };
    std::optional<Placed> placement_;
    // The last placement's maps, used only on the placing thread: while the user types one entry's options, the
    // other entries shown keep theirs.
    struct PlacedPart {
        std::shared_ptr<const plan::MapGeometry> geometry;
        File entry;
        plan::View view = plan::View::top;
        plan::PlanShapes shapes;
    };
    std::vector<PlacedPart> lastPlaced_;
    // What the last placement asked for: asking again for the same (the window disabling its pages while it
    // converts) wakes no thread.
    std::vector<std::tuple<std::shared_ptr<const plan::MapGeometry>, File, int>> lastAsked_;
    plan::View lastAskedView_ = plan::View::top;
    NewestTaskThread placer_;
};

}  // namespace duvra::ui
