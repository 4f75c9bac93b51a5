// Where the main window opens and how large: restored from the settings, centred on a first start, and
// stored again as the window closes.
#include <QScreen>
#include <QSplitter>

#include <algorithm>
#include <cmath>

#include "duvra/text/NumberText.h"
#include "duvra/ui/MainWindow.h"

namespace duvra::ui {

namespace {

// The settings hold the placement in twips, 15 to a device-independent pixel (96 per inch), as they always
// have; only these two convert between them and the window's pixels.
constexpr double kStoredUnitsPerPixel = 15;

int PixelsFromStored(double stored) {
    return static_cast<int>(std::lround(stored / kStoredUnitsPerPixel));
}

double StoredFromPixels(int pixels) {
    return static_cast<double>(pixels) * kStoredUnitsPerPixel;
}

}  // namespace

void MainWindow::RestorePlacement() {
    auto read = [this](const char* key, int current, bool* found = nullptr) {
        const std::string text = settings_->GetSetting("Settings", key, "");
        double stored = 0;
        if (text.empty() || !numbertext::TryParseNumber(text, stored)) return current;
        if (!(stored > -1e7 && stored < 1e7)) return current;
        if (found) *found = true;
        return PixelsFromStored(stored);
    };
    const QRect frame = frameGeometry();
    bool hasLeft = false;
    bool hasTop = false;
    const int left = read("Left", frame.x(), &hasLeft);
    move(left, frame.y());
    const int top = read("Top", frame.y(), &hasTop);
    move(left, top);
    // Without a stored position the window is centred (the system's default may put the title bar off
    // screen).
    centreOnShow_ = {};
    if (!hasLeft) centreOnShow_ |= Qt::Horizontal;
    if (!hasTop) centreOnShow_ |= Qt::Vertical;
    const int height = read("Height", frameGeometry().height());
    const int width = read("Width", frameGeometry().width());
    // Sizes are outer sizes; the frame's own size is known once the window is shown.
    restoredOuter_ = QSize(width, height);
    resize(width, height);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!splitterPlaced_) {
        // The list and the plan start as equals; the user moves the handles from there.
        splitterPlaced_ = true;
        QList<int> sizes = planSplitter_->sizes();
        if (sizes.size() == 3) {
            const int shared = sizes[0] + sizes[2];
            sizes[0] = shared / 2;
            sizes[2] = shared - sizes[0];
            planSplitter_->setSizes(sizes);
        }
    }
    if (restoredOuter_) {
        const QSize frame = frameGeometry().size() - size();
        resize(std::max(1, restoredOuter_->width() - frame.width()),
               std::max(1, restoredOuter_->height() - frame.height()));
        restoredOuter_.reset();
    }
    if (centreOnShow_ && screen()) {
        const QRect room = screen()->availableGeometry();
        QRect frame = frameGeometry();
        // A small screen gets a window that fits it rather than one hanging over its edges.
        if (frame.width() > room.width() || frame.height() > room.height()) {
            const QSize border = frame.size() - size();
            resize(std::min(frame.width(), room.width()) - border.width(),
                   std::min(frame.height(), room.height()) - border.height());
            frame = frameGeometry();
        }
        // Centred, but never with the title bar above the screen's top or left of its edge.
        const int x = centreOnShow_ & Qt::Horizontal
                          ? std::max(room.left(), room.center().x() - frame.width() / 2)
                          : frame.x();
        const int y = centreOnShow_ & Qt::Vertical
                          ? std::max(room.top(), room.center().y() - frame.height() / 2)
                          : frame.y();
        move(x, y);
        centreOnShow_ = {};
    }
}

void MainWindow::SavePlacement() {
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    const QRect frame = frameGeometry();
    auto write = [this](const char* key, int pixels) {
        settings_->SaveSetting("Settings", key, numbertext::FormatNumber(StoredFromPixels(pixels)));
    };
    write("Left", frame.x());
    write("Top", frame.y());
    write("Height", frame.height());
    write("Width", frame.width());
}

}  // namespace duvra::ui
