/*
 * Exercises SharedLibrary, which holds one loaded shared library. load sets path, isLoaded and
 * errorText, while symbol and resolve look up entry points by name. unload, a failed load or a
 * move leave the object empty. The tests use the system maths library because its cos has a known
 * value at zero. One test copies the library's real file into a temporary folder to show that a
 * name differing only in letter case still finds it.
 */
#include "platform/SharedLibrary.h"

#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <utility>

using namespace tintovar::platform;
using tintovar::test::TemporaryFolder;
using tintovar::test::writeFile;

namespace {

using Cosine = double (*)(double);

// Given as a bare library name, so the loader searches its usual places; path() is expected to
// report it unchanged.
const QString mathsLibrary = QStringLiteral("libm.so.6");

// Where the loader found the maths library, so a test can copy the real file.
QString mathsLibraryFile()
{
    SharedLibrary library;
    if (!library.load(mathsLibrary))
        return {};
    // dladdr maps the address of cos back to the file it was loaded from. Any failure gives an
    // empty string, which the caller asserts against.
    Dl_info info {};
    if (dladdr(library.symbol("cos"), &info) == 0 || info.dli_fname == nullptr)
        return {};
    return QFile::decodeName(info.dli_fname);
}

TEST(SharedLibrary, LoadsALibraryAndResolvesItsFunctions)
{
    SharedLibrary library;
    ASSERT_TRUE(library.load(mathsLibrary)) << library.errorText().toStdString();

    EXPECT_TRUE(library.isLoaded());
    EXPECT_TRUE(library.errorText().isEmpty());
    EXPECT_EQ(library.path(), mathsLibrary);
    const auto cosine = library.resolve<Cosine>("cos");
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    // An unknown entry point gives a null pointer and leaves the object loaded.
    EXPECT_EQ(library.symbol("NoSuchEntryPoint"), nullptr);
}

TEST(SharedLibrary, MissingOrBrokenFilesFailWithTheLoadersReason)
{
    const TemporaryFolder folder;
    writeFile(folder.filePath("broken.so"), "this is not a library");

    // A path that doesn't exist and a file that isn't a library must both fail. Each leaves the
    // object unloaded, puts the path in the error text and resolves nothing.
    for (const QString& path : {folder.filePath("missing.so"), folder.filePath("broken.so")}) {
        SCOPED_TRACE(path.toStdString());
        SharedLibrary library;
        EXPECT_FALSE(library.load(path));
        EXPECT_FALSE(library.isLoaded());
        EXPECT_TRUE(library.errorText().contains(path)) << library.errorText().toStdString();
        EXPECT_EQ(library.symbol("cos"), nullptr);
    }
}

// An empty path must fail with an error text rather than yield a handle to the running program
// itself.
TEST(SharedLibrary, EmptyPathDoesNotHandBackTheProgram)
{
    SharedLibrary library;
    EXPECT_FALSE(library.load(QString()));
    EXPECT_FALSE(library.isLoaded());
    EXPECT_FALSE(library.errorText().isEmpty());
}

TEST(SharedLibrary, FindsTheFileWhateverTheCaseOfItsName)
{
    const QString original = mathsLibraryFile();
    ASSERT_FALSE(original.isEmpty());
    const TemporaryFolder folder;
    ASSERT_TRUE(QFile::copy(original, folder.filePath("Hueset.so")));

    SharedLibrary library;
    ASSERT_TRUE(library.load(folder.filePath("hueset.SO"))) << library.errorText().toStdString();
    // path() reports the name as it is on disk, not the spelling that was asked for.
    EXPECT_EQ(library.path(), folder.filePath("Hueset.so"));
    EXPECT_NE(library.symbol("cos"), nullptr);
}

TEST(SharedLibrary, FailedLoadReleasesTheLibraryHeldBefore)
{
    SharedLibrary library;
    ASSERT_TRUE(library.load(mathsLibrary));

    // A failed load also drops the library the object already held, so neither its path nor its
    // symbols linger.
    EXPECT_FALSE(library.load("/nonexistent/driver.so"));
    EXPECT_FALSE(library.isLoaded());
    EXPECT_TRUE(library.path().isEmpty());
    EXPECT_EQ(library.symbol("cos"), nullptr);
}

TEST(SharedLibrary, UnloadForgetsTheLibrary)
{
    SharedLibrary library;
    ASSERT_TRUE(library.load(mathsLibrary));

    library.unload();
    EXPECT_FALSE(library.isLoaded());
    EXPECT_TRUE(library.path().isEmpty());
    EXPECT_EQ(library.symbol("cos"), nullptr);
}

TEST(SharedLibrary, MovingHandsTheLibraryOver)
{
    SharedLibrary first;
    ASSERT_TRUE(first.load(mathsLibrary));

    SharedLibrary second(std::move(first));
    // After the move, second alone holds the library and resolves cos from it.
    EXPECT_FALSE(first.isLoaded());  // a moved-from library is empty
    EXPECT_TRUE(first.path().isEmpty());
    ASSERT_TRUE(second.isLoaded());
    EXPECT_DOUBLE_EQ(second.resolve<Cosine>("cos")(0.0), 1.0);

    SharedLibrary third;
    ASSERT_TRUE(third.load(mathsLibrary));
    // Move assignment onto an object that already holds a library; afterwards third reports
    // second's path and symbols.
    third = std::move(second);
    EXPECT_FALSE(second.isLoaded());
    ASSERT_TRUE(third.isLoaded());
    EXPECT_EQ(third.path(), mathsLibrary);
    EXPECT_DOUBLE_EQ(third.resolve<Cosine>("cos")(0.0), 1.0);
}

} // namespace
