// Pairs of names (A, B) for the substitution passes: cell (column 0 or 1, row 0..R-1).
// A default-made table has no storage: it is "not initialized".
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "velkor/Export.h"

namespace velkor {

class VELKOR_API SubstitutionTable {
public:
    SubstitutionTable() = default;
    // Initialized, with rows pairs of empty names.
    explicit SubstitutionTable(std::size_t rows) : rows_(std::vector<Row>(rows)) {}

    bool IsInitialized() const noexcept { return rows_.has_value(); }
    std::size_t Rows() const noexcept { return rows_ ? rows_->size() : 0; }
    const std::string& Cell(int column, std::size_t row) const { return rows_->at(row).at(static_cast<std::size_t>(column)); }
    void Cell(int column, std::size_t row, std::string value) {
        rows_->at(row).at(static_cast<std::size_t>(column)) = std::move(value);
    }
    void AddRow(std::string a, std::string b) {
        if (!rows_) rows_.emplace();
        rows_->push_back({std::move(a), std::move(b)});
    }

    friend bool operator==(const SubstitutionTable&, const SubstitutionTable&) = default;

private:
    using Row = std::array<std::string, 2>;
    std::optional<std::vector<Row>> rows_;
};

}  // namespace velkor
