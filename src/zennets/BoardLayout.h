#pragma once

#include "zennets/Zennets.h"

#include <memory>
#include <vector>

namespace mirvelo::zennets {

// The boards of one level, indexed [row][column]; row 0 is the upper row, column 0 the left one.
// Boards are shared so that a closing sequence can finish its board after the layout is gone.
class BoardLayout {
public:
    using Row = std::vector<std::shared_ptr<Zennets>>;

    BoardLayout() = default;
    explicit BoardLayout(std::vector<Row> rows) : boards(std::move(rows)) {}

    int rows() const { return static_cast<int>(boards.size()); }
    int columns(int row) const { return static_cast<int>(boards[row].size()); }
    const std::shared_ptr<Zennets>& at(int row, int column) const { return boards[row][column]; }

    // Visits the boards of a layout, a missing one counting as empty, in the game's one order:
    // rows from the last to the first, and within a row the boards from the last to the first.
    // visit(row, column, board) returns true to stop; the answer is whether it stopped.
    template <class Visit>
    static bool anyBoard(const BoardLayout* layout, Visit&& visit)
    {
        if (!layout)
            return false;
        for (int row = layout->rows() - 1; row >= 0; --row)
            for (int column = layout->columns(row) - 1; column >= 0; --column)
                if (visit(row, column, *layout->at(row, column)))
                    return true;
        return false;
    }

private:
    std::vector<Row> boards;
};

} // namespace mirvelo::zennets
