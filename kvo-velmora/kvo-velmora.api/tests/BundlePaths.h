#pragma once

// Error texts whose positions lie in the built-in bundles' model files, made the same in every
// checkout: the path up to "bundles/" is taken off.

#include <string>
#include <vector>

namespace kvovelmora::test {

inline std::vector<std::string> withoutCheckout(std::vector<std::string> texts)
{
    for (auto& text : texts) {
        const auto at = text.find("/bundles/");
        if (!text.empty() && text.front() == '/' && at != std::string::npos) {
            text.erase(0, at + 1);
        }
    }
    return texts;
}

} // namespace kvovelmora::test
