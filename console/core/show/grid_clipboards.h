#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "console/core/show/scene_list.h"

namespace tavir {

// Whole scene rows copied from the grid.
struct RowClipboard {
  enum class Kind : std::uint8_t { Empty = 0, OneRow = 1, SeveralRows = 2 };

  RowClipboard() : steps(std::make_unique<std::array<SceneStep, kSceneListCapacity>>()) {}

  std::unique_ptr<std::array<SceneStep, kSceneListCapacity>> steps;
  Kind kind = Kind::Empty;
  int firstRow = 0;  // 1-based grid row of the first copied row
  int rowCount = 0;
};

// Up to 32 channel columns copied from the grid, one level per scene row.
struct ColumnClipboard {
  static constexpr int kMaxColumns = 32;
  using Column = std::array<std::uint8_t, kSceneListCapacity>;

  ColumnClipboard() : columns(std::make_unique<std::array<Column, kMaxColumns>>()) {}

  std::unique_ptr<std::array<Column, kMaxColumns>> columns;  // [column][scene row - 1]
  int firstColumn = 0;
  int lastColumn = 0;
  int columnCount = 0;  // 0 while nothing was copied
};

}  // namespace tavir
