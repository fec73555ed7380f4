// Where the built-in bundles are looked for: the file that holds the library, whether it lies in
// the build tree, and the folder of an installed prefix taken from it.

#include "velmora/BuiltinBundleLocation.h"

#include "TempTree.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace velmora {
namespace {

namespace fs = std::filesystem;

int dataOfThisProgram = 0;

TEST(BuiltinBundleLocation, TheRunningProgramHoldsItsOwnData)
{
    // The loader lists the program under an empty name, so this goes through the /proc/self/exe
    // branch of fileHolding.
    EXPECT_EQ(fileHolding(&dataOfThisProgram), fs::canonical("/proc/self/exe"));
}

TEST(BuiltinBundleLocation, ASharedObjectHoldsItsOwnCode)
{
    // Looking the function up by name gives its address inside the library, whereas taking its
    // address directly could give a stub in the program.
    const void* inTheCLibrary = dlsym(RTLD_DEFAULT, "gnu_get_libc_version");
    ASSERT_NE(inTheCLibrary, nullptr);
    Dl_info loaded{};
    // dladdr maps the same address to a file independently, so the expected path does not come
    // from the code being tested.
    ASSERT_NE(dladdr(inTheCLibrary, &loaded), 0);
    const auto holder = fileHolding(inTheCLibrary);
    EXPECT_EQ(holder, fs::canonical(loaded.dli_fname));
    // Rules out the fallback to the running program, which fileHolding also takes when no object
    // matches.
    EXPECT_NE(holder, fs::canonical("/proc/self/exe"));
}

TEST(BuiltinBundleLocation, InsideTheBuildTree)
{
    // The files and links have to be real because insideBuildTree resolves both sides on the file
    // system; the path "gone" is deliberately not created.
    const test::TempTree tree;
    tree.write("build/tools/velmora", "");
    tree.write("build-other/velmora", "");
    tree.write("elsewhere/bin/velmora", "");
    fs::create_directory_symlink(tree.path("build"), tree.path("linked-build"));
    fs::create_symlink(tree.path("build/tools/velmora"), tree.path("elsewhere/linked-velmora"));
    const fs::path build = tree.path("build");
    struct Case {
        const char* what;
        fs::path holder;
        fs::path buildTree;
        bool inside;
    };
    // Links on either side are resolved before the comparison, so both link cases are inside.
    // "build-other" shares its first letters with "build" but is another component. For the tree
    // itself every component matches and nothing of the holder is left over, hence false.
    const Case cases[] = {
        {"a program of the tree", tree.path("build/tools/velmora"), build, true},
        {"the tree named through a link", tree.path("build/tools/velmora"),
         tree.path("linked-build"), true},
        {"a link to a program of the tree", tree.path("elsewhere/linked-velmora"), build, true},
        {"a tree whose name begins the same", tree.path("build-other/velmora"), build, false},
        {"a program elsewhere", tree.path("elsewhere/bin/velmora"), build, false},
        {"the tree itself", build, build, false},
        {"a build tree that is gone", tree.path("build/tools/velmora"), tree.path("gone"), false},
        {"no build tree", tree.path("build/tools/velmora"), fs::path(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(insideBuildTree(c.holder, c.buildTree), c.inside) << c.what;
}

TEST(BuiltinBundleLocation, InstalledRootFromTheHolder)
{
    struct Case {
        const char* what;
        const char* holder;
        const char* namedRoot;
        const char* expected;
    };
    // None of these paths has to exist, as the result is computed from text. In the third case the
    // holder's folder is /opt/kvo/lib/python3/dist-packages, and the three ".." climb to /opt/kvo.
    const Case cases[] = {
        {"the layout, from a program", "/opt/kvo/bin/velmora", "",
         "/opt/kvo/share/KvoVelmora/bundles"},
        {"an absolute named root", "/home/me/build/app", "/opt/kvo/share/KvoVelmora/bundles",
         "/opt/kvo/share/KvoVelmora/bundles"},
        {"a named root relative to a shared object", "/opt/kvo/lib/python3/dist-packages/m.so",
         "../../../share/KvoVelmora/bundles", "/opt/kvo/share/KvoVelmora/bundles"},
        {"a named root of the holder's own folder", "/opt/app/app", "bundles", "/opt/app/bundles"},
    };
    for (const auto& c : cases) {
        // The layout root is passed each time but takes effect just in the first case, where the
        // named root is empty.
        EXPECT_EQ(installedBundleRoot(c.holder, c.namedRoot, "../share/KvoVelmora/bundles"),
                  fs::path(c.expected))
            << c.what;
    }
}

} // namespace
} // namespace velmora
