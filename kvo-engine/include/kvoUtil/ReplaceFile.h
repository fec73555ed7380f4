#pragma once

// Writing a file whole: the bytes go to a new temporary file beside the target, which is then
// renamed into its place, so that whoever reads the target finds the earlier file or the new
// one, never a part of either.

#include <functional>
#include <string>
#include <string_view>

namespace kvoUtil {

// What an existing entry at the path stands for, a symbolic link above all.
enum class LinkRule {
    // The entry in its folder: a link there is replaced by the new file and what it named is
    // left as it was; the new file has the permissions of any new file. For the files a
    // program writes into a folder it was given.
    REPLACE_LINK,
    // The file the path names, through every link: that file is replaced in its own folder
    // and keeps its permissions; one this process may not write is refused, and so is
    // anything but a regular file (a pipe, a device), which is never opened. Temporary files of
    // the target that an earlier process left (killed while it wrote: its temporary last
    // written before this process started, and the process gone) are removed first. For a file
    // a user names.
    FOLLOW_LINK,
};

// Writes `bytes` as the file at `path` by the rule. The temporary file is named after the
// target, ".tmp-", the process id, "-" and the first number from 0 that no entry of the folder
// has yet (up to 999); where that would not fit in a folder entry (NAME_MAX), the target's name
// is cut, and "~" and a hash of the whole name keep it apart from others. It is created new,
// never opened through what stands there. False on
// any failure, with "cannot write <path>: <reason>" in `error` when one is given: the earlier
// file is then as it was, and no temporary file is left behind.
bool replaceFile(const std::string& path, std::string_view bytes, LinkRule rule,
                 std::string* error = nullptr);

// The content of a file, handed in order to the function it is given, piece by piece.
using FileContent = std::function<void(const std::function<void(std::string_view)>& piece)>;

// replaceFile with the content as it comes, each piece written when it is handed over, so that
// a large file is never joined into one string first.
bool replaceFile(const std::string& path, const FileContent& content, LinkRule rule,
                 std::string* error = nullptr);

} // namespace kvoUtil
