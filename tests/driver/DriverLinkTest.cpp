/*
 * Tests DriverLink, which loads a scanner driver library, resolves its entry points, runs the
 * initialisation sequence and unloads it again. The tests use real libraries: a copy of the sample
 * driver in a temporary folder, whose call log shows which entry points ran and in what order, and
 * partial drivers built to export only some entry points. isMapped asks the dynamic loader whether
 * a library is still in the process, so a test can tell whether a failed, replaced or released
 * load really unloaded it. The order the link expects is LoadDriver, then InitDriver, then
 * TerminateAndFree on the close path.
 */
#include "PartialDriver.h"
#include "SampleDriverFolder.h"

#include "scanner/DriverLink.h"

#include <QFile>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tintovar::scanner {
namespace {

using test::builtLibrary;
using test::callNames;
using test::SampleDriverFolder;

// Whether the process still has the library mapped: a link that forgets to
// unload leaves it there.
bool isMapped(const QString& path)
{
    // RTLD_NOLOAD returns a handle only when the library is already loaded and never maps it; the
    // returned handle adds a reference, so it is closed again to leave the count as it was.
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    dlclose(handle);
    return true;
}

const QString kWithoutInitializeDriver = QStringLiteral("tintovar-partial-driver.so");
const QString kWithoutInitializeScanner = QStringLiteral("tintovar-partial-driver-no-scanner.so");
const QString kWithoutAbility = QStringLiteral("tintovar-partial-driver-no-ability.so");
const QString kWithoutAbilityEx = QStringLiteral("tintovar-partial-driver-no-ability-ex.so");

TEST(DriverLink, LoadingAMissingFileFailsWithTheLoadersReason)
{
    test::TemporaryFolder folder;
    DriverLink link;

    // A missing file must fail cleanly and leave every entry point null; the error text is
    // whatever the loader reported, so only its presence is checked.
    EXPECT_FALSE(link.LoadDriver(folder.filePath(QStringLiteral("absent.so"))));
    EXPECT_FALSE(link.isLoaded());
    EXPECT_FALSE(link.errorText().isEmpty());
    EXPECT_EQ(link.entryPoints().m_pfnInitializeDriver, nullptr);
}

TEST(DriverLink, ALibraryWithoutInitializeDriverIsRefusedAndUnloaded)
{
    const QString path = builtLibrary(kWithoutInitializeDriver);
    DriverLink link;

    EXPECT_FALSE(link.LoadDriver(path));
    EXPECT_FALSE(link.isLoaded());
    EXPECT_TRUE(link.errorText().contains(QLatin1String("InitializeDriver")))
        << link.errorText().toStdString();
    EXPECT_FALSE(isMapped(path));
    // Its other exports must not linger as pointers into unloaded code.
    EXPECT_EQ(link.entryPoints().m_pfnInitializeScanner, nullptr);
}

TEST(DriverLink, LoadingAgainUnloadsTheDriverHeldBefore)
{
    const QString first = builtLibrary(kWithoutAbility);
    const QString second = builtLibrary(kWithoutAbilityEx);
    DriverLink link;

    ASSERT_TRUE(link.LoadDriver(first));
    ASSERT_TRUE(isMapped(first));
    // A second LoadDriver on the same link must release the first library, so afterwards only the
    // second is mapped.
    ASSERT_TRUE(link.LoadDriver(second));
    EXPECT_FALSE(isMapped(first));
    EXPECT_TRUE(isMapped(second));

    // A failing load still drops the driver held before, so the link ends with nothing loaded
    // rather than the old driver.
    EXPECT_FALSE(link.LoadDriver(builtLibrary(QStringLiteral("absent.so"))));
    EXPECT_FALSE(link.isLoaded());
    EXPECT_FALSE(isMapped(second));
}

TEST(DriverLink, InitDriverFillsBothAbilityRecordsFromTheDriver)
{
    // The sample driver reports these settings through its ability records, so each field read
    // back must equal the line that set it.
    SampleDriverFolder folder("Model=Test Model 7\n"
                              "SourceFlags=0xA0\n"
                              "ModeFlags=0x21\n"
                              "PixelAlign=16\n"
                              "MaxWidth=2550\n");
    DriverLink link;
    ASSERT_TRUE(link.LoadDriver(folder.driverPath())) << link.errorText().toStdString();

    ASSERT_TRUE(link.InitDriver()) << link.errorText().toStdString();

    EXPECT_EQ(link.abilityEx().sourceFlags(), 0xA0);
    EXPECT_EQ(link.abilityEx().modeFlags(), 0x21);
    EXPECT_EQ(link.abilityEx().pixelAlign(), 16);
    EXPECT_EQ(link.abilityEx().maxWidth(), 2550);
    // Building a QByteArray from a char pointer reads up to the first zero byte, so this only
    // matches if the model name is zero-terminated inside the record.
    const QByteArray model(reinterpret_cast<const char*>(link.ability().data()));
    EXPECT_EQ(model, "Test Model 7");
    // The log fixes the initialisation order: driver, scanner, then the two ability reads.
    EXPECT_EQ(callNames(folder.calls()),
              (QStringList{"InitializeDriver", "InitializeScanner", "GetScannerAbility",
                           "GetScannerAbilityEx"}));
}

TEST(DriverLink, InitDriverStopsAtAFailingInitializeDriver)
{
    SampleDriverFolder folder("Fail=InitializeDriver\n");
    DriverLink link;
    ASSERT_TRUE(link.LoadDriver(folder.driverPath()));

    EXPECT_FALSE(link.InitDriver());
    EXPECT_FALSE(link.errorText().isEmpty());
    // Nothing after the failed InitializeDriver may be called.
    EXPECT_EQ(callNames(folder.calls()), QStringList{"InitializeDriver"});
    // The library stays loaded: unloading is the caller's close path.
    EXPECT_TRUE(link.isLoaded());
}

TEST(DriverLink, InitializeScannerGetsOneRetryAndTheRetryDecides)
{
    struct Case {
        std::string name;
        QByteArray settings;
        bool initialised;
        QStringList calls;
    };
    // InitializeScanner runs at most twice: once, and once more after a failure.
    const QStringList untilRetry{"InitializeDriver", "InitializeScanner", "InitializeScanner"};
    const std::vector<Case> cases{
        {"fails once", "Fail=InitializeScanner\nFailCalls=1\n", true,
         untilRetry + QStringList{"GetScannerAbility", "GetScannerAbilityEx"}},
        {"fails twice, then would work", "Fail=InitializeScanner\nFailCalls=2\n", false, untilRetry},
        {"always fails", "Fail=InitializeScanner\n", false, untilRetry},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        SampleDriverFolder folder(testCase.settings);
        DriverLink link;
        ASSERT_TRUE(link.LoadDriver(folder.driverPath()));

        EXPECT_EQ(link.InitDriver(), testCase.initialised);
        EXPECT_EQ(callNames(folder.calls()), testCase.calls);
    }
}

TEST(DriverLink, AMissingEntryPointFailsOnlyTheStepThatNeedsIt)
{
    struct Case {
        QString library;
        bool initialised;
        bool abilityRead;
    };
    // kWithoutInitializeScanner fails before any ability read; kWithoutAbility still initialises
    // but leaves the 44-byte record unread; kWithoutAbilityEx fills the 44-byte record yet fails
    // initialisation.
    const std::vector<Case> cases{
        {kWithoutInitializeScanner, false, false},
        {kWithoutAbility, true, false},
        {kWithoutAbilityEx, false, true},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.library.toStdString());
        DriverLink link;
        ASSERT_TRUE(link.LoadDriver(builtLibrary(testCase.library)));

        EXPECT_EQ(link.InitDriver(), testCase.initialised);
        // The marker byte is written only by the partial driver's GetScannerAbility, so it shows
        // whether the 44-byte record was read.
        EXPECT_EQ(link.ability().byte(0) == test::partial_driver::kAbilityMarker, testCase.abilityRead);
        if (testCase.initialised) {
            EXPECT_EQ(link.abilityEx().maxWidth(), test::partial_driver::kMaxWidthMarker);
        } else {
            EXPECT_FALSE(link.errorText().isEmpty());
        }
    }
}

TEST(DriverLink, InitDriverWithoutALoadedDriverFails)
{
    DriverLink link;
    EXPECT_FALSE(link.InitDriver());
    EXPECT_FALSE(link.errorText().isEmpty());
}

TEST(DriverLink, OnlyTheClosePathTerminatesTheDriver)
{
    struct Case {
        std::string name;
        std::function<void(std::optional<DriverLink>&)> release;
        bool terminated;
    };
    // Only TerminateAndFree may call TerminateDriver, and as the last driver call; Free and
    // destruction unload the library without it.
    const std::vector<Case> cases{
        {"TerminateAndFree", [](std::optional<DriverLink>& link) { link->TerminateAndFree(); }, true},
        {"Free", [](std::optional<DriverLink>& link) { link->Free(); }, false},
        {"destruction", [](std::optional<DriverLink>& link) { link.reset(); }, false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        SampleDriverFolder folder;
        // std::optional lets the destruction case end the link's life in the middle of the test
        // with reset().
        std::optional<DriverLink> link(std::in_place);
        ASSERT_TRUE(link->LoadDriver(folder.driverPath()));
        ASSERT_TRUE(link->InitDriver());

        testCase.release(link);

        // After reset there is no link left to ask, so only the mapping and the log are checked.
        if (link) {
            EXPECT_FALSE(link->isLoaded());
        }
        EXPECT_FALSE(isMapped(folder.driverPath()));
        const QStringList calls = callNames(folder.calls());
        EXPECT_EQ(calls.contains(QLatin1String("TerminateDriver")), testCase.terminated);
        if (testCase.terminated) {
            EXPECT_EQ(calls.last(), QLatin1String("TerminateDriver"));
        }
    }
}

TEST(DriverLink, TerminateAndFreeUnloadsADriverWithoutTerminateDriver)
{
    const QString path = builtLibrary(kWithoutAbility);
    DriverLink link;
    ASSERT_TRUE(link.LoadDriver(path));

    link.TerminateAndFree();

    EXPECT_FALSE(link.isLoaded());
    EXPECT_FALSE(isMapped(path));
}

TEST(DriverLink, CallingAMissingEntryPointReadsAsAFailedCall)
{
    DriverLink link;
    // With nothing loaded, call returns 0, the same value a driver gives for a failed call.
    EXPECT_EQ(link.call(&DriverEntryPoints::m_pfnStartScan), 0);

    ASSERT_TRUE(link.LoadDriver(builtLibrary(kWithoutAbility)));
    EXPECT_TRUE(link.provides(&DriverEntryPoints::m_pfnInitializeScanner));
    EXPECT_FALSE(link.provides(&DriverEntryPoints::m_pfnStartScan));
    EXPECT_EQ(link.call(&DriverEntryPoints::m_pfnStartScan), 0);
    // Presetting 7 shows that calling a missing entry point leaves the out-argument untouched.
    uint8_t status = 7;
    EXPECT_EQ(link.call(&DriverEntryPoints::m_pfnGetLightStatus, &status), 0);
    EXPECT_EQ(status, 7);
    // The partial driver's InitializeScanner returns 1, which call passes through unchanged.
    EXPECT_EQ(link.call(&DriverEntryPoints::m_pfnInitializeScanner), 1);
}

} // namespace
} // namespace tintovar::scanner
