/*
 * Finds the loaded file that contains a given address, tells whether that file lies in a build
 * tree, and derives the folder of the installed bundles from it. fileHolding walks the loader's
 * list of objects and resolves the links of the name it finds; its result is the holder the other
 * two functions take. insideBuildTree asks the file system, whereas installedBundleRoot works on
 * the text of the paths alone.
 */
#include "velmora/BuiltinBundleLocation.h"

#include <link.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <system_error>

namespace velmora {

namespace {

struct HolderSearch {
    std::uintptr_t address;
    const char* file = nullptr;
};

// Stops at the loaded object one of whose segments holds the address sought.
int findHolder(dl_phdr_info* object, std::size_t, void* data)
{
    auto& search = *static_cast<HolderSearch*>(data);
    for (ElfW(Half) i = 0; i < object->dlpi_phnum; ++i) {
        const auto& segment = object->dlpi_phdr[i];
        const std::uintptr_t start = object->dlpi_addr + segment.p_vaddr;
        // The start is tested first so that the unsigned subtraction cannot wrap. p_memsz, unlike
        // p_filesz, also covers zero-initialised data.
        if (segment.p_type == PT_LOAD && search.address >= start &&
            search.address - start < segment.p_memsz) {
            // Just the pointer is kept, so the name is good while the object stays loaded. The
            // non-zero return ends dl_iterate_phdr.
            search.file = object->dlpi_name;
            return 1;
        }
    }
    return 0;
}

// The path with its links resolved, or as given when it does not exist.
std::filesystem::path withLinksResolved(const std::filesystem::path& path)
{
    std::error_code error;
    auto canonical = std::filesystem::canonical(path, error);
    return error ? path : canonical;
}

} // namespace

std::filesystem::path fileHolding(const void* address)
{
    HolderSearch search{reinterpret_cast<std::uintptr_t>(address)};
    dl_iterate_phdr(&findHolder, &search);
    // The loader lists the running program under an empty name.
    if (search.file == nullptr || search.file[0] == '\0')
        return withLinksResolved("/proc/self/exe");
    return withLinksResolved(search.file);
}

bool insideBuildTree(const std::filesystem::path& holder, const std::filesystem::path& buildTree)
{
    if (buildTree.empty())
        return false;
    std::error_code error;
    const auto tree = std::filesystem::canonical(buildTree, error);
    if (error)
        return false;
    const auto file = withLinksResolved(holder);
    // Compares whole path components, so /t/build is no prefix of /t/build-other. Asking for a
    // rest keeps the tree itself from counting as inside.
    const auto [treeEnd, fileRest] =
        std::mismatch(tree.begin(), tree.end(), file.begin(), file.end());
    return treeEnd == tree.end() && fileRest != file.end();
}

std::filesystem::path installedBundleRoot(const std::filesystem::path& holder,
                                          std::string_view namedRoot, std::string_view layoutRoot)
{
    // An absolute root replaces the holder's folder in the join below, while a relative one is
    // appended: /opt/kvo/bin with ../share/KvoVelmora/bundles gives
    // /opt/kvo/share/KvoVelmora/bundles.
    const std::filesystem::path root(namedRoot.empty() ? layoutRoot : namedRoot);
    return (holder.parent_path() / root).lexically_normal();
}

} // namespace velmora
