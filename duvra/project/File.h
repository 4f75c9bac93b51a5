// One map file of a conversion project with the options it is converted with.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "velkor/ctf/ConversionProperties.h"
#include "velkor/model/Records.h"

namespace duvra {

class File {
public:
    const std::string& Filename() const noexcept { return Filename_; }
    void Filename(std::string value) { Filename_ = std::move(value); }

    bool SwapTextures() const noexcept { return SwapTextures_; }
    void SwapTextures(bool value) noexcept { SwapTextures_ = value; }
    bool SwapModels() const noexcept { return SwapModels_; }
    void SwapModels(bool value) noexcept { SwapModels_ = value; }
    bool AdjustTeamItems() const noexcept { return AdjustTeamItems_; }
    void AdjustTeamItems(bool value) noexcept { AdjustTeamItems_ = value; }
    bool AdjustRedBlueLighting() const noexcept { return AdjustRedBlueLighting_; }
    void AdjustRedBlueLighting(bool value) noexcept { AdjustRedBlueLighting_ = value; }
    // Stored in project files under "AdjustPowerupSpawnFlags".
    bool AdjustSpawnFlags() const noexcept { return AdjustSpawnFlags_; }
    void AdjustSpawnFlags(bool value) noexcept { AdjustSpawnFlags_ = value; }
    bool Adjust3WAllianceSpawnFlags() const noexcept { return Adjust3WAllianceSpawnFlags_; }
    void Adjust3WAllianceSpawnFlags(bool value) noexcept { Adjust3WAllianceSpawnFlags_ = value; }
    bool AdjustRedBlueMessage() const noexcept { return AdjustRedBlueMessage_; }
    void AdjustRedBlueMessage(bool value) noexcept { AdjustRedBlueMessage_ = value; }
    bool HonorDuvraKeyValue() const noexcept { return HonorDuvraKeyValue_; }
    void HonorDuvraKeyValue(bool value) noexcept { HonorDuvraKeyValue_ = value; }

    bool RotateMap() const noexcept { return RotateMap_; }
    void RotateMap(bool value) noexcept { RotateMap_ = value; }
    // An AxisConstants value, stored unchecked.
    std::int32_t RotateAxis() const noexcept { return RotateAxis_; }
    void RotateAxis(std::int32_t value) noexcept { RotateAxis_ = value; }
    double RotateDegrees() const noexcept { return RotateDegrees_; }
    void RotateDegrees(double value) noexcept { RotateDegrees_ = value; }
    bool RotateLockTextures() const noexcept { return RotateLockTextures_; }
    void RotateLockTextures(bool value) noexcept { RotateLockTextures_ = value; }
    velkor::vec3_t RotateOrigin() const noexcept { return RotateOrigin_; }
    void RotateOrigin(const velkor::vec3_t& value) noexcept { RotateOrigin_ = value; }

    bool FlipMap() const noexcept { return FlipMap_; }
    void FlipMap(bool value) noexcept { FlipMap_ = value; }
    std::int32_t FlipAxis() const noexcept { return FlipAxis_; }
    void FlipAxis(std::int32_t value) noexcept { FlipAxis_ = value; }
    bool FlipLockTextures() const noexcept { return FlipLockTextures_; }
    void FlipLockTextures(bool value) noexcept { FlipLockTextures_ = value; }
    velkor::vec3_t FlipOrigin() const noexcept { return FlipOrigin_; }
    void FlipOrigin(const velkor::vec3_t& value) noexcept { FlipOrigin_ = value; }

    // The size in bytes of the map file, whatever its size. Raises the program's error 226 when it does not
    // exist and the system's error when it cannot be examined.
    std::uintmax_t Filesize() const;

    friend bool operator==(const File&, const File&) = default;

private:
    std::string Filename_;
    bool SwapTextures_ = false;
    bool SwapModels_ = false;
    bool AdjustTeamItems_ = false;
    bool AdjustRedBlueLighting_ = false;
    bool AdjustSpawnFlags_ = false;
    bool Adjust3WAllianceSpawnFlags_ = false;
    bool AdjustRedBlueMessage_ = false;
    bool HonorDuvraKeyValue_ = false;
    bool RotateMap_ = false;
    std::int32_t RotateAxis_ = 2;  // z
    double RotateDegrees_ = 0;
    bool RotateLockTextures_ = false;
    velkor::vec3_t RotateOrigin_;
    bool FlipMap_ = false;
    std::int32_t FlipAxis_ = 0;  // x
    bool FlipLockTextures_ = false;
    velkor::vec3_t FlipOrigin_;
};

std::ostream& operator<<(std::ostream& os, const File& f);

// The team conversion an entry asks for, as the job and the command line run it; the substitution tables are
// left empty for the caller's lists.
velkor::ConversionProperties ConversionPropertiesOf(const File& f);

}  // namespace duvra
