/*
 * Sets the names Qt builds its per-user data folder from, and fills that folder: it creates the
 * folder with its "html" subfolder, copies the default substitution lists from the program's
 * resources only where no file exists yet, and has the conversion log write its style sheet there.
 * SetProgramIdentity has to run before PrepareProgramFolder(), since QStandardPaths derives the
 * writable location from the organization and application names.
 */
#include "duvra/ui/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QFile>
#include <QStandardPaths>

#include "duvra/jobs/ConversionLog.h"

namespace duvra::ui {

namespace {

// An existing file is never replaced, so a list the user edited stays as it is; after a successful
// copy the permissions are set so the owner can write the file.
void Seed(const QString& resource, const QString& path) {
    if (QFile::exists(path)) return;
    if (QFile::copy(resource, path))
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

}  // namespace

void SetProgramIdentity() {
    QCoreApplication::setOrganizationName(QStringLiteral("Duvra"));
    QCoreApplication::setApplicationName(QStringLiteral("duvra"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.velkor.Duvra"));  // the installed desktop entry
}

void PrepareProgramFolder(const std::string& folder) {
    const QString dir = QString::fromLocal8Bit(folder);
    // Without "html" every line of the log would be lost without a word.
    QDir().mkpath(dir + QStringLiteral("/html"));
    Seed(QStringLiteral(":/defaults/textures.txt"), dir + QStringLiteral("/textures.txt"));
    Seed(QStringLiteral(":/defaults/models.txt"), dir + QStringLiteral("/models.txt"));
    ConversionLog::ProvideStyleSheet(folder + "/html");
}

std::string PrepareProgramFolder() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The path is cleaned of redundant separators and handed on in the local 8-bit encoding, the
    // form the rest of the program takes.
    const std::string folder = QDir::cleanPath(dir).toLocal8Bit().toStdString();
    PrepareProgramFolder(folder);
    return folder;
}

}  // namespace duvra::ui
