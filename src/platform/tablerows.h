// The game's tables list one row per value of an enum, in the enum's order,
// and are read by indexing with the value. Checked at compile time, a row
// moved, left out or written twice stops the build instead of showing the
// wrong picture or playing the wrong sound.
#ifndef DUSKLICK_TABLEROWS_H
#define DUSKLICK_TABLEROWS_H

#include <cstddef>

// True when keyOf(rows[i]) is i for every row.
template <class Row, std::size_t N, class KeyOf>
constexpr bool RowsInOrder(const Row (&rows)[N], KeyOf keyOf) {
    for (std::size_t i = 0; i < N; ++i) {
        if (static_cast<std::size_t>(keyOf(rows[i])) != i) {
            return false;
        }
    }
    return true;
}

// The same for the usual case, where the key is a member of the row.
template <class Row, std::size_t N, class Key>
constexpr bool RowsInOrder(const Row (&rows)[N], Key Row::*key) {
    return RowsInOrder(rows, [key](const Row& row) { return row.*key; });
}

#endif
