/*
 * Implements SettingsStore twice: a QSettings store for the user, addressed by "section/key"
 * paths, and an in-memory map for places where real settings must not be touched. Strings enter Qt
 * as local 8-bit text and come back out the same way.
 */
#include "duvra/settings/SettingsStore.h"

#include <QSettings>
#include <QString>
#include <QStringList>

namespace duvra {

namespace {

QString Text(std::string_view s) {
    return QString::fromLocal8Bit(s.data(), static_cast<qsizetype>(s.size()));
}

QString Path(std::string_view section, std::string_view key) {
    // Section "RecentFiles" and key "File1" give the path "RecentFiles/File1"; a slash inside
    // either name would add a group level.
    return Text(section) + QLatin1Char('/') + Text(key);
}

class QSettingsStore : public SettingsStore {
public:
    QSettingsStore()
        : settings_(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Duvra"),
                    QStringLiteral("Duvra :::")) {}

    std::string GetSetting(std::string_view section, std::string_view key,
                           std::string_view Default) override {
        const QVariant value = settings_.value(Path(section, key));
        // An invalid QVariant means nothing is stored. A stored empty string comes back empty, not
        // as Default.
        if (!value.isValid()) return std::string(Default);
        return value.toString().toLocal8Bit().toStdString();
    }
    void SaveSetting(std::string_view section, std::string_view key, std::string_view value) override {
        settings_.setValue(Path(section, key), Text(value));
    }
    void DeleteSetting(std::string_view section, std::string_view key) override {
        settings_.remove(Path(section, key));
    }
    std::vector<std::string> Keys(std::string_view section) override {
        // childKeys lists only the group's direct keys, not its subgroups; endGroup restores the
        // top level for later paths.
        settings_.beginGroup(Text(section));
        const QStringList keys = settings_.childKeys();
        settings_.endGroup();
        std::vector<std::string> out;
        out.reserve(static_cast<std::size_t>(keys.size()));
        for (const QString& k : keys) out.push_back(k.toLocal8Bit().toStdString());
        return out;
    }
    void Sync() override { settings_.sync(); }

private:
    QSettings settings_;
};

}  // namespace

std::shared_ptr<SettingsStore> UserSettings() { return std::make_shared<QSettingsStore>(); }

std::string MemorySettingsStore::GetSetting(std::string_view section, std::string_view key,
                                            std::string_view Default) {
    auto s = values_.find(std::string(section));
    if (s == values_.end()) return std::string(Default);
    auto k = s->second.find(std::string(key));
    // An unknown section or key gives Default.
    return k == s->second.end() ? std::string(Default) : k->second;
}

void MemorySettingsStore::SaveSetting(std::string_view section, std::string_view key,
                                      std::string_view value) {
    values_[std::string(section)][std::string(key)] = std::string(value);
}

void MemorySettingsStore::DeleteSetting(std::string_view section, std::string_view key) {
    auto s = values_.find(std::string(section));
    if (s == values_.end()) return;
    s->second.erase(std::string(key));
    // An emptied section is dropped, so Values never shows a section without keys.
    if (s->second.empty()) values_.erase(s);
}

std::vector<std::string> MemorySettingsStore::Keys(std::string_view section) {
    std::vector<std::string> out;
    auto s = values_.find(std::string(section));
    // Keys come out in sorted order, as std::map keeps them.
    if (s != values_.end())
        for (const auto& [k, v] : s->second) out.push_back(k);
    return out;
}

}  // namespace duvra
