// A bezier patch: texture, header numbers and its control matrix, one face_t per row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "velkor/Export.h"
#include "velkor/model/BrushItem.h"
#include "velkor/model/Records.h"

namespace velkor {

// Keeps a patch's values as plain fields, each read and set through a pair of same-named members;
// no setter checks anything, so width and height need not match the rows held in faces_.
class VELKOR_API PatchDef2 final : public BrushItem {
public:
    const std::string& texture() const noexcept { return texture_; }
    void texture(std::string value) { texture_ = std::move(value); }
    // One byte each: a count above 255 given as a wider integer is converted modulo 256 before it
    // is stored.
    std::uint8_t width() const noexcept { return width_; }
    void width(std::uint8_t value) noexcept { width_ = value; }
    std::uint8_t height() const noexcept { return height_; }
    void height(std::uint8_t value) noexcept { height_ = value; }
    std::int32_t contents() const noexcept { return contents_; }
    void contents(std::int32_t value) noexcept { contents_ = value; }
    std::int32_t flags() const noexcept { return flags_; }
    void flags(std::int32_t value) noexcept { flags_ = value; }
    std::int32_t Value() const noexcept { return value_; }
    void Value(std::int32_t value) noexcept { value_ = value; }

    // Returns the whole control matrix by value, every row's points and st copied; facesRef reads
    // or edits it in place instead.
    std::vector<face_t> faces() const { return faces_; }
    void faces(std::vector<face_t> value) { faces_ = std::move(value); }

    std::vector<face_t>& facesRef() noexcept { return faces_; }
    const std::vector<face_t>& facesRef() const noexcept { return faces_; }

private:
    std::string texture_;
    std::uint8_t width_ = 0;
    std::uint8_t height_ = 0;
    std::int32_t contents_ = 0;
    std::int32_t flags_ = 0;
    std::int32_t value_ = 0;
    std::vector<face_t> faces_;
};

}  // namespace velkor
