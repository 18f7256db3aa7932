/*
 * Checks path lookup and folder layout. findExistingPath maps a path to the spelling an existing
 * file or folder has on disk, whatever the case of each component, and returns the path as asked
 * when any component is missing. Folders hangs its twain, system and colour subfolders off a root.
 * fromCommandLine takes that root from a --root option, then the TINTOVAR_ROOT variable, then a
 * folder under HOME. ScopedEnvironment sets those variables for each case and restores them, so
 * cases run one after another without seeing each other's environment.
 */
#include "platform/Folders.h"

#include "TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace tintovar::platform;
using tintovar::test::TemporaryFolder;
using tintovar::test::writeFile;

namespace {

// Sets an environment variable for the life of the object and puts the old
// value back afterwards, so one test's environment never leaks into the next.
class ScopedEnvironment {
public:
    // The old value is remembered only when the variable is set, so a variable that was unset is
    // unset again afterwards instead of being left as an empty string.
    ScopedEnvironment(const char* name, std::optional<QByteArray> value)
        : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_previous = qgetenv(name);
        set(value);
    }
    ~ScopedEnvironment() { set(m_previous); }
    // Copies are deleted because each copy would restore the old value from its own destructor, at
    // a moment the test does not control.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // An empty optional unsets the variable, while a present but empty QByteArray sets it to the
    // empty string; this lets the root cases check that an empty value is ignored just as an
    // absent one is.
    void set(const std::optional<QByteArray>& value)
    {
        if (value)
            qputenv(m_name, *value);
        else
            qunsetenv(m_name);
    }

    // Only the pointer is kept, so the name passed in must outlive the object; the tests pass
    // string literals.
    const char* m_name;
    // Left empty when the variable was unset at construction, which makes the destructor unset it.
    std::optional<QByteArray> m_previous;
};

TEST(FindExistingPath, ResolvesComponentsWhateverTheirCase)
{
    const TemporaryFolder folder;
    // Components are appended without a separator, so path() is expected to end in a slash.
    const QString root = folder.path();
    writeFile(root + "Scanner/Hueset.dll", "library");
    writeFile(root + "system32/Spool/DRIVERS/Color/Profile.icc", "profile");

    struct Case {
        const char* description;
        QString asked;
        QString expected;
    };
    // A missing component anywhere gives the whole path back unchanged rather than partly
    // corrected. An exact match is also returned untouched, doubled slash and all, while a
    // corrected path is rebuilt with single slashes: "scanner//hueset.dll" becomes
    // "Scanner/Hueset.dll".
    const std::vector<Case> cases = {
        {"exact spelling", root + "Scanner/Hueset.dll", root + "Scanner/Hueset.dll"},
        {"file name in another case", root + "Scanner/hueset.DLL", root + "Scanner/Hueset.dll"},
        {"folder and file in another case", root + "SCANNER/HUESET.DLL", root + "Scanner/Hueset.dll"},
        {"nested folders in another case", root + "System32/spool/drivers/color/profile.icc",
         root + "system32/Spool/DRIVERS/Color/Profile.icc"},
        {"a folder keeps its trailing slash", root + "system32/spool/drivers/color/",
         root + "system32/Spool/DRIVERS/Color/"},
        {"a doubled slash is accepted", root + "scanner//hueset.dll", root + "Scanner/Hueset.dll"},
        {"a doubled slash in an exact path stays", root + "Scanner//Hueset.dll", root + "Scanner//Hueset.dll"},
        {"a missing file gives the path as asked", root + "scanner/hueset.qzc", root + "scanner/hueset.qzc"},
        {"a missing folder gives the path as asked", root + "twain_32/scanner.ini", root + "twain_32/scanner.ini"},
        {"a file is not a folder", root + "scanner/hueset.dll/inner", root + "scanner/hueset.dll/inner"},
        {"an empty path stays empty", "", ""},
    };
    for (const Case& lookup : cases) {
        SCOPED_TRACE(lookup.description);
        EXPECT_EQ(findExistingPath(lookup.asked), lookup.expected);
    }
}

// Three names differ only in case. The expected "LANG.INI" is the one that sorts first by byte
// value, because 'A' comes before 'a', so the answer must not depend on the order the directory
// lists them.
TEST(FindExistingPath, ChoosesTheSameSpellingEveryTime)
{
    const TemporaryFolder folder;
    writeFile(folder.filePath("lang.ini"), "");
    writeFile(folder.filePath("LANG.INI"), "");
    writeFile(folder.filePath("Lang.ini"), "");

    EXPECT_EQ(findExistingPath(folder.filePath("LaNg.InI")), folder.filePath("LANG.INI"));
}

TEST(FindExistingPath, PassesThroughAFolderWhenAFileHasTheSameNameInAnotherCase)
{
    const TemporaryFolder folder;
    // "data" is a file and "Data" is a folder; the lookup must pass over the file and go into the
    // folder, which can hold the next component.
    writeFile(folder.filePath("data"), "a file, not a folder");
    writeFile(folder.filePath("Data/scanner.ini"), "[LANGUAGE]\n");

    EXPECT_EQ(findExistingPath(folder.filePath("DATA/SCANNER.INI")), folder.filePath("Data/scanner.ini"));
}

TEST(Folders, SubFoldersHangOffTheRoot)
{
    // Nothing exists under this root, so no spelling is corrected. The root gains its trailing
    // slash, and each subfolder takes its lower-case name.
    const Folders folders("/srv/scanners");

    EXPECT_EQ(folders.root(), "/srv/scanners/");
    EXPECT_EQ(folders.twainFolder(), "/srv/scanners/twain_32/");
    EXPECT_EQ(folders.systemFolder(), "/srv/scanners/system32/");
    EXPECT_EQ(folders.colourFolder(), "/srv/scanners/system32/spool/drivers/color/");
}

TEST(Folders, SubFoldersAreFoundWhateverTheirCase)
{
    const TemporaryFolder folder;
    // Each level gets its own odd case, so every component of the colour folder must be matched
    // separately.
    ASSERT_TRUE(QDir(folder.path()).mkpath("TWAIN_32"));
    ASSERT_TRUE(QDir(folder.path()).mkpath("System32/SPOOL/Drivers/COLOR"));
    const Folders folders(folder.path());

    EXPECT_EQ(folders.twainFolder(), folder.path() + "TWAIN_32/");
    EXPECT_EQ(folders.systemFolder(), folder.path() + "System32/");
    EXPECT_EQ(folders.colourFolder(), folder.path() + "System32/SPOOL/Drivers/COLOR/");
}

TEST(Folders, RootComesFromTheCommandLineThenTheEnvironmentThenHome)
{
    const TemporaryFolder home;
    // HOME points at a temporary folder so the last fallback is known in advance; encodeName gives
    // the local 8-bit form an environment variable holds.
    const ScopedEnvironment homeVariable("HOME", QFile::encodeName(home.path()));
    const QString homeRoot = home.path() + ".local/share/tintovar/";

    struct Case {
        const char* description;
        QStringList arguments;
        std::optional<QByteArray> environment;
        QString expected;
    };
    // Every root ends in exactly one slash. An option with no value, or with an empty value,
    // counts as absent and falls through to the environment, and an empty variable falls through
    // to home. A relative root is made absolute against the current folder.
    const std::vector<Case> cases = {
        {"option and value", {"tintovar", "--root", "/opt/scan"}, std::nullopt, "/opt/scan/"},
        {"option with equals sign", {"tintovar", "--root=/opt/scan/"}, std::nullopt, "/opt/scan/"},
        {"option without the program name", {"--root", "/opt/scan"}, std::nullopt, "/opt/scan/"},
        {"the option beats the environment", {"tintovar", "--root", "/opt/scan"}, "/env/scan", "/opt/scan/"},
        {"the last option wins", {"tintovar", "--root", "/first", "--root=/second"}, std::nullopt, "/second/"},
        {"doubled slashes are tidied", {"tintovar", "--root", "/opt//scan/"}, std::nullopt, "/opt/scan/"},
        {"the environment without an option", {"tintovar"}, "/env/scan", "/env/scan/"},
        {"an option without a value is ignored", {"tintovar", "--root"}, "/env/scan", "/env/scan/"},
        {"an empty option is ignored", {"tintovar", "--root="}, "/env/scan", "/env/scan/"},
        {"an empty environment variable is ignored", {"tintovar"}, "", homeRoot},
        {"home without option or environment", {"tintovar"}, std::nullopt, homeRoot},
        {"a relative root is taken from the current folder", {"tintovar", "--root", "scanners"},
         std::nullopt, QDir::currentPath() + "/scanners/"},
    };
    for (const Case& startup : cases) {
        SCOPED_TRACE(startup.description);
        // Built inside the loop, so each case's TINTOVAR_ROOT is undone before the next case sets
        // its own; HOME stays set for the whole test.
        const ScopedEnvironment rootVariable("TINTOVAR_ROOT", startup.environment);
        EXPECT_EQ(Folders::fromCommandLine(startup.arguments).root(), startup.expected);
    }
}

TEST(Folders, TrailingSlashIsAddedOnce)
{
    // A path that already ends in a slash is left as it is.
    EXPECT_EQ(withTrailingSlash("/a/b"), "/a/b/");
    EXPECT_EQ(withTrailingSlash("/a/b/"), "/a/b/");
}

} // namespace
