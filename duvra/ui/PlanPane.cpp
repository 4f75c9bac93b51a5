#include "duvra/ui/PlanPane.h"

#include <QAction>
#include <QButtonGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <system_error>

#include "duvra/text/TextEncoding.h"
#include "velkor/io/MapFile.h"

namespace duvra::ui {

namespace {

// Marks grow with the zoom up to this, in pixels.
constexpr double kLargestMarkRadius = 10;

QString ViewName(plan::View view) {
    switch (view) {
        case plan::View::front:
            return QStringLiteral("Front");
        case plan::View::side:
            return QStringLiteral("Side");
        case plan::View::top:
            break;
    }
    return QStringLiteral("Top");
}

// Why a map cannot be read, naming it once: a reason that already ends with the path loses it there.
QString LoadError(const QString& path, QString reason) {
    const QString ownPath = QStringLiteral(": ") + path;
    if (reason.endsWith(ownPath)) reason.chop(ownPath.size());
    return QStringLiteral("Cannot load %1: %2").arg(path, reason);
}

// Shows the errors in the label, wrapped within the pane: a long path breaks after its separators, where a word
// wrap alone would run it past the pane's edge. Assistive tools read the text as it is, without those breaks.
void ShowErrors(QLabel& label, const QStringList& errors) {
    const QString text = errors.join(QLatin1Char('\n'));
    QString breakable;
    breakable.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        breakable += c;
        if (c == QLatin1Char('/') || c == QLatin1Char('\\')) breakable += QChar(0x200B);  // a zero-width space
    }
    label.setText(breakable);
    label.setAccessibleName(text);
    label.setAccessibleDescription(text.isEmpty() ? QString() : QStringLiteral("Plan error"));
    label.setVisible(!errors.isEmpty());
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// The view

PlanView::PlanView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("planView"));
    setAccessibleName(QStringLiteral("Plan of the selected entry"));
    // Keys reach it from Tab and from a click, for the fit key.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(120, 120);
    setCursor(Qt::OpenHandCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
    maps_ = std::make_shared<const std::vector<plan::PlanShapes>>();
}

PlanView::~PlanView() {
    drawer_.Stop();
}

void PlanView::Show(std::vector<plan::PlanShapes> maps) {
    maps_ = std::make_shared<const std::vector<plan::PlanShapes>>(std::move(maps));
    if (fitted_) FitNow();
    RequestPicture();
}

void PlanView::Fit() {
    fitted_ = true;
    FitNow();
    RequestPicture();
}

void PlanView::RequestPicture() {
    update();  // the last picture, moved to the new zoom at once
    const std::uint64_t number = ++requested_;
    const double ratio = devicePixelRatioF();
    const QSize size = (QSizeF(this->size()) * ratio).toSize();
    drawer_.Post([this, number, maps = maps_, toPixels = ToPixels(), size, ratio](const auto& overtaken) {
        QImage picture = plan::DrawPicture(*maps, toPixels * QTransform::fromScale(ratio, ratio), size,
                                           kLargestMarkRadius * ratio, overtaken);
        if (overtaken()) return;
        picture.setDevicePixelRatio(ratio);
        {
            const std::lock_guard lock(drawnLock_);
            drawn_ = Drawn{number, std::move(picture), toPixels};
        }
        // Named, not a functor: the call carries no data of ours across the threads, the lock above does.
        QMetaObject::invokeMethod(this, "TakePicture", Qt::QueuedConnection);
    });
}

void PlanView::TakePicture() {
    std::optional<Drawn> drawn;
    {
        const std::lock_guard lock(drawnLock_);
        drawn.swap(drawn_);
    }
    // A newer change is being drawn: this picture shows what it replaced.
    if (!drawn || drawn->number != requested_) return;
    picture_ = std::move(drawn->picture);
    pictureToPixels_ = drawn->toPixels;
    shown_ = drawn->number;
    update();
    emit PictureShown();
}

void PlanView::FitNow() {
    // The rotation origin and the mirror plane too: they are what the user is placing.
    const auto shown = plan::ExtentToShow(*maps_);
    if (!shown) {
        scale_ = 1;
        centre_ = {};
        return;
    }
    // A point or a line still gets some room.
    const QRectF bounds = shown->adjusted(-1, -1, 1, 1);
    const double margin = 12;
    const double w = std::max(1.0, width() - 2 * margin), h = std::max(1.0, height() - 2 * margin);
    scale_ = std::min(w / std::max(bounds.width(), 32.0), h / std::max(bounds.height(), 32.0));
    centre_ = bounds.center();
}

QTransform PlanView::ToPixels() const {
    return {
        scale_, 0, 0, -scale_, width() / 2.0 - centre_.x() * scale_, height() / 2.0 + centre_.y() * scale_};
}

void PlanView::ZoomAbout(QPointF pixel, double factor) {
    const QPointF at = ToPixels().inverted().map(pixel);
    scale_ = std::clamp(scale_ * factor, 1e-5, 1e3);
    centre_ = {at.x() - (pixel.x() - width() / 2.0) / scale_, at.y() + (pixel.y() - height() / 2.0) / scale_};
    fitted_ = false;
    RequestPicture();
}

void PlanView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), plan::Background());
    if (!picture_.isNull()) {
        painter.save();
        painter.setTransform(pictureToPixels_.inverted() * ToPixels());
        painter.drawImage(QPointF(0, 0), picture_);
        painter.restore();
    }
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

void PlanView::resizeEvent(QResizeEvent*) {
    if (fitted_) FitNow();
    RequestPicture();
}

void PlanView::wheelEvent(QWheelEvent* event) {
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0) return;
    ZoomAbout(event->position(), std::pow(1.25, steps));
    event->accept();
}

void PlanView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    dragFrom_ = event->position();
    setCursor(Qt::ClosedHandCursor);
}

void PlanView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragFrom_) return;
    const QPointF moved = event->position() - *dragFrom_;
    dragFrom_ = event->position();
    centre_ += QPointF(-moved.x() / scale_, moved.y() / scale_);
    fitted_ = false;
    RequestPicture();
}

void PlanView::mouseReleaseEvent(QMouseEvent*) {
    dragFrom_.reset();
    setCursor(Qt::OpenHandCursor);
}

void PlanView::keyPressEvent(QKeyEvent* event) {
    const QPointF middle(width() / 2.0, height() / 2.0);
    switch (event->key()) {
        case Qt::Key_F:
        case Qt::Key_Home:
            Fit();
            return;
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            ZoomAbout(middle, 1.25);
            return;
        case Qt::Key_Minus:
            ZoomAbout(middle, 1 / 1.25);
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

// ---------------------------------------------------------------------------------------------------------
// The pane

PlanPane::PlanPane(QWidget* parent) : QWidget(parent), Load(&PlanPane::LoadGeometry) {
    setObjectName(QStringLiteral("planPane"));
    setAccessibleName(QStringLiteral("Plan"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    // The views above the plan, the commands below it: the pane stays narrow beside the option pages.
    auto* views = new QHBoxLayout;
    views->setSpacing(2);
    topButton = ToolButton(views, "planTopButton", QStringLiteral("Top"), QStringLiteral("Plan view from above"));
    frontButton =
        ToolButton(views, "planFrontButton", QStringLiteral("Front"), QStringLiteral("Plan view from the front"));
    sideButton =
        ToolButton(views, "planSideButton", QStringLiteral("Side"), QStringLiteral("Plan view from the side"));
    viewGroup_ = new QButtonGroup(this);
    viewGroup_->setExclusive(true);
    int id = 0;
    for (QToolButton* b : {topButton, frontButton, sideButton}) {
        b->setCheckable(true);
        viewGroup_->addButton(b, id++);
    }
    topButton->setChecked(true);
    views->addStretch(1);
    column->addLayout(views);

    planView = new PlanView(this);
    column->addWidget(planView, 1);
    column->addLayout(BuildCommands());
    column->addWidget(BuildErrorLabel());

    connect(viewGroup_, &QButtonGroup::idClicked, this, [this](int viewId) {
        view_ = static_cast<plan::View>(viewId);
        planView->Fit();
        Redraw();
    });
    connect(mergedButton, &QToolButton::toggled, this, [this] { Refresh(); });
    connect(fitButton, &QToolButton::clicked, planView, &PlanView::Fit);
    connect(planView, &PlanView::PictureShown, this, [this] {
        if (!Drawing()) emit Drawn();
    });
    Redraw();
}

QToolButton* PlanPane::ToolButton(QHBoxLayout* row, const char* name, const QString& text, const QString& accessible) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(accessible);
    b->setAccessibleName(accessible);
    b->setFocusPolicy(Qt::StrongFocus);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    row->addWidget(b);
    return b;
}

// The load's progress, then "All entries" and "Fit".
QHBoxLayout* PlanPane::BuildCommands() {
    auto* commands = new QHBoxLayout;
    commands->setSpacing(2);
    progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("planProgress"));
    progress->setAccessibleName(QStringLiteral("Map load progress"));
    progress->setRange(0, 100);
    progress->setMaximumHeight(progress->fontMetrics().height() + 4);
    progress->setTextVisible(false);
    // It takes the room beside the buttons while a map loads, never widens the pane.
    progress->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    progress->hide();
    commands->addWidget(progress, 1);
    commands->addStretch(0);
    mergedButton = ToolButton(commands, "planMergedButton", QStringLiteral("All entries"),
                              QStringLiteral("Show all entries merged"));
    mergedButton->setCheckable(true);
    fitButton = ToolButton(commands, "planFitButton", QStringLiteral("Fit"), QStringLiteral("Fit whole map"));
    return commands;
}

// Why a map shows no plan, in words that wrap to the pane and copy as they read.
QLabel* PlanPane::BuildErrorLabel() {
    errorLabel = new QLabel(this);
    errorLabel->setObjectName(QStringLiteral("planError"));
    errorLabel->setWordWrap(true);
    // Never wider than the pane: the text wraps to the width it is given.
    errorLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Copied as it reads, without the breaks that let its paths wrap; from the keyboard too (the menu key).
    errorLabel->setFocusPolicy(Qt::TabFocus);
    errorLabel->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* copyError = new QAction(QStringLiteral("&Copy"), errorLabel);
    copyError->setObjectName(QStringLiteral("planErrorCopy"));
    connect(copyError, &QAction::triggered, errorLabel,
            [this] { QGuiApplication::clipboard()->setText(errorLabel->accessibleName()); });
    errorLabel->addAction(copyError);
    errorLabel->hide();
    return errorLabel;
}

PlanPane::~PlanPane() {
    // The load, its geometry pass and a placement stop at their next check point: the joins take no longer.
    if (control_) control_->Cancel();
    placer_.Stop();
    if (worker_.joinable()) worker_.join();
}

bool PlanPane::Merged() const noexcept {
    return mergedButton->isChecked();
}

plan::MapGeometry PlanPane::LoadGeometry(const std::string& path, bool classicOnly,
                                         const std::shared_ptr<velkor::OperationControl>& control) {
    // The read takes most of the time, the geometry pass the rest: one bar for both.
    auto map = velkor::CreateMapFile();
    map->ExtendedReading(!classicOnly);
    map->Control(std::make_shared<velkor::OperationControl>(
        [&control](std::uint8_t percent) { control->Report(static_cast<std::uint8_t>(percent * 4 / 5)); }, control));
    map->LoadFile(path);
    const velkor::OperationControl pass(
        [&control](std::uint8_t percent) { control->Report(static_cast<std::uint8_t>(80 + percent / 5)); }, control);
    return plan::GeometryOf(*map->Entities(), &pass);
}

PlanPane::FileState PlanPane::StateOf(const std::string& path) const {
    FileState state;
    state.classicOnly = ClassicOnly && ClassicOnly();
    std::error_code error;
    state.size = std::filesystem::file_size(path, error);
    if (error) return state;
    state.modified = std::filesystem::last_write_time(path, error);
    state.exists = !error;
    return state;
}

std::vector<std::pair<int, std::shared_ptr<File>>> PlanPane::Shown() const {
    std::vector<std::pair<int, std::shared_ptr<File>>> shown;
    const auto entries = Entries ? Entries() : std::vector<std::shared_ptr<File>>{};
    if (Merged()) {
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i]) shown.emplace_back(static_cast<int>(i + 1), entries[i]);
        return shown;
    }
    const int selected = SelectedIndex ? SelectedIndex() : 0;
    if (selected > 0 && selected <= static_cast<int>(entries.size()) &&
        entries[static_cast<std::size_t>(selected - 1)])
        shown.emplace_back(selected, entries[static_cast<std::size_t>(selected - 1)]);
    return shown;
}

bool PlanPane::Current(const std::string& path) const {
    const auto found = cache_.find(path);
    // A file that cannot be examined is read again only when it changes, as is one that could not be read.
    return found != cache_.end() && found->second.state == StateOf(path);
}

void PlanPane::Refresh() {
    // Maps no entry names any more (another project, a removed row) give back their memory.
    if (Entries) {
        const auto entries = Entries();
        std::erase_if(cache_, [&entries](const auto& cached) {
            return std::none_of(entries.begin(), entries.end(), [&cached](const auto& entry) {
                return entry && entry->Filename() == cached.first;
            });
        });
    }
    // Another entry, another list: the zoom and place chosen for the last one mean nothing for it.
    planView->Fit();
    if (loading_) {
        bool wanted = false;
        for (const auto& [position, entry] : Shown()) wanted = wanted || entry->Filename() == loadingPath_;
        // Its result would be stale or unwanted; what is wanted loads next.
        if (!wanted) control_->Cancel();
    }
    StartNextLoad();
    Redraw();
}

void PlanPane::EntryChanged() {
    Redraw();
}

void PlanPane::HoldLoads(bool hold) {
    if (held_ == hold) return;
    held_ = hold;
    if (hold) {
        if (loading_) control_->Cancel();
        return;
    }
    StartNextLoad();
    Redraw();
}

void PlanPane::StartNextLoad() {
    if (loading_) return;
    if (held_) {
        progress->hide();
        return;
    }
    std::string path;
    for (const auto& [position, entry] : Shown()) {
        if (!entry->Filename().empty() && !Current(entry->Filename())) {
            path = entry->Filename();
            break;
        }
    }
    if (path.empty()) {
        progress->hide();
        return;
    }
    if (worker_.joinable()) worker_.join();
    loading_ = true;
    loadingPath_ = path;
    progress->setValue(0);
    progress->show();
    const FileState state = StateOf(path);
    // Progress reaches the window queued, only when it changed; the window reads the latest.
    loadPercent_->store(0);
    control_ = std::make_shared<velkor::OperationControl>([this, percentShown = loadPercent_](std::uint8_t percent) {
        if (percentShown->exchange(percent) == percent) return;
        QMetaObject::invokeMethod(this, "ShowLoadProgress", Qt::QueuedConnection);
    });
    worker_ = std::thread([this, path, state, load = Load, control = control_] {
        std::shared_ptr<const plan::MapGeometry> geometry;
        std::string error;
        try {
            geometry = std::make_shared<const plan::MapGeometry>(load(path, state.classicOnly, control));
        } catch (const std::exception& e) {
            error = e.what();
        } catch (...) {
            error = "unknown error";
        }
        {
            const std::lock_guard lock(handOverLock_);
            loaded_ = Loaded{path, state, std::move(geometry), error};
        }
        QMetaObject::invokeMethod(this, "TakeLoad", Qt::QueuedConnection);
    });
}

void PlanPane::ShowLoadProgress() {
    if (loading_) progress->setValue(loadPercent_->load());
}

void PlanPane::TakeLoad() {
    std::optional<Loaded> loaded;
    {
        const std::lock_guard lock(handOverLock_);
        loaded.swap(loaded_);
    }
    if (loaded) LoadEnded(loaded->path, loaded->state, std::move(loaded->geometry), loaded->error);
}

void PlanPane::LoadEnded(const std::string& path, FileState state,
                         std::shared_ptr<const plan::MapGeometry> geometry, const std::string& error) {
    if (worker_.joinable()) worker_.join();
    loading_ = false;
    loadingPath_.clear();
    // A stopped load tells nothing about the map.
    if (!control_->Cancelled()) cache_[path] = Cached{state, std::move(geometry), error};
    StartNextLoad();
    Redraw();
    emit LoadFinished();
}

void PlanPane::Redraw() {
    struct Part {
        std::shared_ptr<const plan::MapGeometry> geometry;
        File entry;
        int layer = 0;
    };
    std::vector<Part> parts;
    QStringList errors;
    std::int64_t brushes = 0;
    const auto shown = Shown();
    for (const auto& [position, entry] : shown) {
        const auto found = cache_.find(entry->Filename());
        if (found == cache_.end()) continue;
        const QString name = textencoding::ToQString(entry->Filename());
        if (!found->second.geometry) {
            errors << LoadError(name, textencoding::ToQString(found->second.error));
            continue;
        }
        try {
            (void)plan::Placement(*entry);  // what cannot be placed is said here, at once
            parts.push_back({found->second.geometry, *entry, position - 1});
            brushes += found->second.geometry->brushCount;
        } catch (const std::exception& e) {
            errors << QStringLiteral("Cannot place %1: %2").arg(name, textencoding::ToQString(e.what()));
        }
    }
    ShowErrors(*errorLabel, errors);
    QString what;
    if (Merged())
        what = QStringLiteral("all %1 entries").arg(shown.size());
    else if (!shown.empty())
        what = QStringLiteral("entry %1").arg(shown.front().first);
    planView->setAccessibleDescription(
        shown.empty() ? QStringLiteral("No entry selected")
                      : QStringLiteral("%1 view of %2, %3 %4")
                            .arg(ViewName(view_), what)
                            .arg(brushes)
                            .arg(brushes == 1 ? QStringLiteral("brush") : QStringLiteral("brushes")));

    // Placing a large level takes longer than a key press: it runs on the placing thread, and a newer change
    // overtakes it. Nothing to place is shown at once.
    std::vector<std::tuple<std::shared_ptr<const plan::MapGeometry>, File, int>> asked;
    for (const Part& part : parts) asked.emplace_back(part.geometry, part.entry, part.layer);
    if (!parts.empty() && asked == lastAsked_ && view_ == lastAskedView_) return;
    lastAsked_ = std::move(asked);
    lastAskedView_ = view_;
    const std::uint64_t number = ++placeRequested_;
    if (parts.empty()) {
        placed_ = number;
        planView->Show({});
        return;
    }
    placer_.Post([this, number, parts = std::move(parts), view = view_, started = PlacementStarted](
                     const std::function<bool()>& overtaken) {
        if (started) started(overtaken);
        std::vector<plan::PlanShapes> maps;
        std::vector<PlacedPart> placedParts;
        for (const Part& part : parts) {
            if (overtaken()) return;
            const auto same = std::find_if(lastPlaced_.begin(), lastPlaced_.end(), [&](const PlacedPart& last) {
                return last.geometry == part.geometry && last.view == view && last.entry == part.entry;
            });
            plan::PlanShapes shapes = same != lastPlaced_.end()
                                          ? same->shapes
                                          : plan::PlacedOutlines(*part.geometry, part.entry, view, 0, overtaken);
            placedParts.push_back({part.geometry, part.entry, view, shapes});
            shapes.layer = part.layer;
            maps.push_back(std::move(shapes));
        }
        if (overtaken()) return;
        lastPlaced_ = std::move(placedParts);
        {
            const std::lock_guard lock(handOverLock_);
            placement_ = Placed{number, std::move(maps)};
        }
        QMetaObject::invokeMethod(this, "TakePlacement", Qt::QueuedConnection);
    });
}

void PlanPane::TakePlacement() {
    std::optional<Placed> placement;
    {
        const std::lock_guard lock(handOverLock_);
        placement.swap(placement_);
    }
    if (!placement || placement->number != placeRequested_) return;
    placed_ = placement->number;
    planView->Show(std::move(placement->maps));
}

}  // namespace duvra::ui
