#pragma once

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <vector>

namespace kvoBullet {

// The elements 0 to count - 1 joined into groups, each group known by its smallest element.
class Groups {
public:
    explicit Groups(std::size_t count)
        : m_root(count)
    {
        std::iota(m_root.begin(), m_root.end(), std::size_t{0});
    }

    void join(std::size_t a, std::size_t b)
    {
        const std::size_t ra = of(a);
        const std::size_t rb = of(b);
        m_root[std::max(ra, rb)] = std::min(ra, rb);
    }

    // The smallest element of the group of `i`.
    std::size_t of(std::size_t i)
    {
        while (m_root[i] != i) {
            i = m_root[i] = m_root[m_root[i]];
        }
        return i;
    }

private:
    std::vector<std::size_t> m_root;
};

} // namespace kvoBullet
