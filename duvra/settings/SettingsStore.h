// The per-user settings store: named string values by section and key under the program's application
// name. The program's store is QSettings with the application "Duvra :::"; MemorySettingsStore stands in
// for it where nothing may reach the user's real settings.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace duvra {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The value, or Default when there is none.
    virtual std::string GetSetting(std::string_view section, std::string_view key,
                                   std::string_view Default = {}) = 0;
    virtual void SaveSetting(std::string_view section, std::string_view key, std::string_view value) = 0;
    // Removing a value that is not there does nothing.
    virtual void DeleteSetting(std::string_view section, std::string_view key) = 0;
    // The keys the section holds.
    virtual std::vector<std::string> Keys(std::string_view section) = 0;
    // Writes pending changes and takes in those another process made since.
    virtual void Sync() {}
};

// The user's store: QSettings (native format, user scope), organization "Duvra", application "Duvra :::".
// Values are 8-bit text in the system code page.
std::shared_ptr<SettingsStore> UserSettings();

class MemorySettingsStore : public SettingsStore {
public:
    std::string GetSetting(std::string_view section, std::string_view key,
                           std::string_view Default = {}) override;
    void SaveSetting(std::string_view section, std::string_view key, std::string_view value) override;
    void DeleteSetting(std::string_view section, std::string_view key) override;
    std::vector<std::string> Keys(std::string_view section) override;

    const std::map<std::string, std::map<std::string, std::string>>& Values() const noexcept {
        return values_;
    }

private:
    std::map<std::string, std::map<std::string, std::string>> values_;
};

}  // namespace duvra
