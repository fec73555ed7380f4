/*
 * Replaces a file's text through kvoUtil::replaceFile, following links, and raises its error text
 * as an exception.
 */
#include "TextFile.h"

#include "kvoUtil/ReplaceFile.h"

#include <stdexcept>

namespace velmora::cli {

void writeTextFile(const std::string& path, std::string_view text)
{
    std::string error;
    if (!kvoUtil::replaceFile(path, text, kvoUtil::LinkRule::FOLLOW_LINK, &error)) {
        throw std::runtime_error(error);
    }
}

} // namespace velmora::cli
