#pragma once

// Sets joined pair by pair (union-find with path halving): soundings joined into lakes, files into the groups
// whose levels are fitted together.

#include <cstddef>
#include <numeric>
#include <vector>

namespace orvenil {

class DisjointSets {
public:
    explicit DisjointSets(std::size_t count) : parent_(count) {
        std::iota(parent_.begin(), parent_.end(), 0);
    }

    std::size_t root(std::size_t item) {
        while (parent_[item] != item) {
            parent_[item] = parent_[parent_[item]];
            item = parent_[item];
        }
        return item;
    }
    void join(std::size_t a, std::size_t b) { parent_[root(a)] = root(b); }

private:
    std::vector<std::size_t> parent_;
};

} // namespace orvenil
