// Each of the driver's 21 entry points and the colour library's seven, missing
// from its library or returning failure (at its first call only, at every
// call, or from its second call on), through what a user does in one run:
// start, Scan, Add, Scan, Delete, close. Never a crash or a hang; the
// program's message where it has one; nothing written that the failure should
// keep from being written.
//
// What a run shows falls into one of three outcomes:
// - the start fails: one message, the driver's "Err129" text or "Version not
//   supported", and no file changes;
// - a scan reports: the scanner status report at least once, no other
//   message than that and the Add question, and the files in the format;
// - nothing shows: the run gives exactly what a run without the failure gives.

#include "MainDialogFixture.h"

#include "ColourLog.h"
#include "DriverLog.h"
#include "WidgetDriving.h"

#include "platform/ProfileFile.h"
#include "presets/PresetFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

namespace tintovar::test {
namespace {

enum class Library { Driver, Colour };
enum class Failure { Missing, FirstCallOnly, EveryCall, FromSecondCall };
enum class Outcome { StartFails, ScanReports, NothingShows };

struct EntryPoint {
    Library library;
    const char* name;
    Outcome missing;
    Outcome firstCallOnly;
    Outcome everyCall;
    // None where one run calls the entry point once at most, so that a
    // failure from the second call on is no failure at all.
    std::optional<Outcome> fromSecondCall;
};

constexpr auto Start = Outcome::StartFails;
constexpr auto Reports = Outcome::ScanReports;
constexpr auto Nothing = Outcome::NothingShows;
constexpr auto Driver = Library::Driver;
constexpr auto Colour = Library::Colour;

// The run: a flatbed scanner with a document feeder holding paper, so each
// scan asks the feeder and centres the page; the lamp is off before each scan
// and warms up during the first.
const EntryPoint entryPoints[] = {
    {Driver, "InitializeDriver", Start, Start, Start, std::nullopt},
    // A scanner that refuses once is asked again.
    {Driver, "InitializeScanner", Start, Nothing, Start, std::nullopt},
    // Nobody reads the 44-byte record.
    {Driver, "GetScannerAbility", Nothing, Nothing, Nothing, std::nullopt},
    // Without the extended record the scanner looks like a feeder-only one,
    // and the feeder holds paper.
    {Driver, "GetScannerAbilityEx", Start, Nothing, Nothing, std::nullopt},
    // The source choice does not look at the result (no paper: the flatbed);
    // the feeder check of the read does.
    {Driver, "GetADFStatus", Nothing, Nothing, Nothing, Reports},
    {Driver, "GetADFStatusEx", Nothing, Nothing, Nothing, std::nullopt},
    {Driver, "SetScanParameter", Reports, Reports, Reports, Reports},
    {Driver, "SetGammaTable", Nothing, Nothing, Nothing, Nothing},
    {Driver, "StartScan", Reports, Reports, Reports, Reports},
    {Driver, "ReadScan", Reports, Reports, Reports, Reports},
    {Driver, "ReadScanEx", Nothing, Nothing, Nothing, std::nullopt},
    {Driver, "StopScan", Reports, Reports, Reports, Reports},
    {Driver, "TerminateDriver", Nothing, Nothing, Nothing, std::nullopt},
    {Driver, "GetScannerStatusProc", Nothing, Nothing, Nothing, std::nullopt},
    // Only asked when something else failed; see the rows below.
    {Driver, "GetScannerStatusEx", Nothing, Nothing, Nothing, std::nullopt},
    {Driver, "StartScanJob", Nothing, Nothing, Nothing, Nothing},
    {Driver, "EndScanJob", Nothing, Nothing, Nothing, Nothing},
    {Driver, "SelectDevice", Nothing, Nothing, Nothing, std::nullopt},
    {Driver, "GetLightStatus", Reports, Reports, Reports, Reports},
    {Driver, "LampOn", Nothing, Nothing, Nothing, Nothing},
    {Driver, "GeneralOperation", Nothing, Nothing, Nothing, Nothing},
    {Colour, "QZ_Icc_SetProfile", Start, Start, Start, std::nullopt},
    {Colour, "QZ_Icc_SetProfile_2nd", Start, Nothing, Nothing, std::nullopt},
    {Colour, "QZ_Icc_SetProfile_3rd", Start, Nothing, Nothing, std::nullopt},
    {Colour, "QZ_Icc_Convert2", Nothing, Nothing, Nothing, Nothing},
    {Colour, "QZ_Icc_Initial", Nothing, Nothing, Nothing, Nothing},
    {Colour, "QZ_Icc_Adjust", Nothing, Nothing, Nothing, Nothing},
    {Colour, "QZ_Icc_SetIntent", Nothing, Nothing, Nothing, std::nullopt},
};

struct FailureCase {
    std::string name;
    Library library;
    QString entryPoint;
    Failure failure;
    Outcome outcome;
    // Entry points of the driver that fail at every call besides, so that one
    // only called after a failure is called.
    QString alsoFailing;
};

void PrintTo(const FailureCase& failureCase, std::ostream* out)
{
    *out << failureCase.name;
}

const char* failureName(Failure failure)
{
    switch (failure) {
    case Failure::Missing:
        return "Missing";
    case Failure::FirstCallOnly:
        return "FailsAtTheFirstCallOnly";
    case Failure::EveryCall:
        return "FailsAtEveryCall";
    case Failure::FromSecondCall:
        return "FailsFromTheSecondCallOn";
    }
    return "";
}

QList<FailureCase> failureCases()
{
    QList<FailureCase> cases;
    const auto add = [&](const EntryPoint& entryPoint, Failure failure, Outcome outcome) {
        cases.append({std::string(entryPoint.name) + '_' + failureName(failure), entryPoint.library,
                      QString::fromLatin1(entryPoint.name), failure, outcome, {}});
    };
    for (const EntryPoint& entryPoint : entryPoints) {
        add(entryPoint, Failure::Missing, entryPoint.missing);
        add(entryPoint, Failure::FirstCallOnly, entryPoint.firstCallOnly);
        add(entryPoint, Failure::EveryCall, entryPoint.everyCall);
        if (entryPoint.fromSecondCall)
            add(entryPoint, Failure::FromSecondCall, *entryPoint.fromSecondCall);
    }
    // The status query itself missing or failing while a read fails: the
    // report still comes, with whatever the query could give.
    cases.append({"GetScannerStatusEx_MissingWhileReadScanFails", Driver, "GetScannerStatusEx",
                  Failure::Missing, Reports, "ReadScan"});
    cases.append({"GetScannerStatusEx_FailsWhileReadScanFails", Driver, "GetScannerStatusEx",
                  Failure::EveryCall, Reports, "ReadScan"});
    return cases;
}

// Ends the process when a run neither finishes nor fails within its time: a
// hang is a failure of its own, not something to wait out.
class Watchdog {
public:
    Watchdog(std::string what, std::chrono::seconds allowed)
        : m_thread([this, what = std::move(what), allowed] {
            std::unique_lock lock(m_mutex);
            if (m_done.wait_for(lock, allowed, [this] { return m_finished; }))
                return;
            std::fprintf(stderr, "%s hung: not done after %lld s\n", what.c_str(),
                         static_cast<long long>(allowed.count()));
            std::_Exit(3);
        })
    {
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    ~Watchdog()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_one();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

constexpr char err129[] = "The scanner does not answer. Check that it is connected and switched on.";
constexpr char versionNotSupported[] = "Version not supported";
constexpr char addQuestion[] = "Do you want to add a Custom 1 ?";
constexpr char statusReportStart[] = "Get scanner status\n";

// What the values file holds after a run in which nothing failed: preset 1
// added and deleted again, then the two scans and the start positions saved.
constexpr char valuesAfterACleanRun[] = "[Custom 1]\nBrightness=\nContrast=\nHighlight=\nShadow=\nGamma=\n\n"
                                        "[SaveCustom]\nScanTimes=2\nBrightness=0\nContrast=0\nHighlight=255\n"
                                        "Shadow=0\nGamma=10\n";

class EntryPointFailures : public MainDialogFixture {
protected:
    void SetUp() override
    {
        MainDialogFixture::SetUp();
        const QString folder = flatbedFolder();
        setDriverSetting(folder, "SourceFlags", "0xA0");
        setDriverSetting(folder, "FeederPaper", "1");
        setDriverSetting(folder, "LampStatus", "0,2,1,0,1");
        m_driverLog = logDriverCalls(folder);
        m_colourLog = logs.filePath("colour.log");
        enableColourLog(folder, m_colourLog);
    }

    QString driverLibrary() const { return flatbedFolder() + "tintovar-sample-driver.so"; }
    QString colourLibrary() const { return flatbedFolder() + "Hueset.dll"; }
    QString colourSettings() const { return flatbedFolder() + "hueset-sample.conf"; }

    void makeFail(const FailureCase& failureCase)
    {
        if (failureCase.failure == Failure::Missing) {
            const QString variant = failureCase.library == Driver
                                        ? binaryDir() + "/tintovar-sample-driver-without-" + failureCase.entryPoint + ".so"
                                        : binaryDir() + "/libtintovar-hueset-without-" + failureCase.entryPoint + ".so";
            const QString installed = failureCase.library == Driver ? driverLibrary() : colourLibrary();
            ASSERT_TRUE(QFile::remove(installed));
            ASSERT_TRUE(QFile::copy(variant, installed)) << variant.toStdString();
        }
        QStringList failing;
        if (failureCase.failure != Failure::Missing)
            failing << failureCase.entryPoint;
        if (!failureCase.alsoFailing.isEmpty())
            failing << failureCase.alsoFailing;
        if (failing.isEmpty())
            return;

        const QString firstFailingCall = failureCase.failure == Failure::FromSecondCall ? "2" : "1";
        const QString failingCalls = failureCase.failure == Failure::FirstCallOnly ? "1" : "0";
        if (failureCase.library == Driver) {
            setDriverSetting(flatbedFolder(), "Fail", failing.join(','));
            setDriverSetting(flatbedFolder(), "FailFromCall", firstFailingCall);
            setDriverSetting(flatbedFolder(), "FailCalls", failingCalls);
            return;
        }
        ASSERT_TRUE(platform::writeProfileString(colourSettings(), u"Fail", u"EntryPoints", failing.join(',')));
        ASSERT_TRUE(platform::writeProfileString(colourSettings(), u"Fail", u"FromCall", firstFailingCall));
        ASSERT_TRUE(platform::writeProfileString(colourSettings(), u"Fail", u"Calls", failingCalls));
    }

    QPushButton* button(int id) const { return control<QPushButton>(id); }

    void clickAdd() { QTest::mouseClick(button(1019), Qt::LeftButton); }

    // Picks the first preset in the list, as a user deleting it does. The list
    // only opens when the button can be pressed.
    void clickDelete()
    {
        if (button(1042)->isEnabled()) {
            whenModalDialogOpens([](QWidget* list) {
                auto* names = platform::control<QListWidget>(*list, 1054);
                ASSERT_NE(names, nullptr);
                ASSERT_GT(names->count(), 0);
                clickRow(*names, 0);
                QTest::mouseClick(platform::control<QPushButton>(*list, 1), Qt::LeftButton);
            });
        }
        QTest::mouseClick(button(1042), Qt::LeftButton);
    }

    // Start, Scan, Add, Scan, Delete, close; false when the start failed.
    bool runAsAUserDoes()
    {
        const Watchdog watchdog(testing::UnitTest::GetInstance()->current_test_info()->name(),
                                std::chrono::seconds(120));
        if (!start(0))
            return false;
        dialog->show();
        scan();
        clickAdd();
        scan();
        clickDelete();
        EXPECT_TRUE(button(2)->isEnabled()) << "Cancel is still disabled after the run";
        QTest::mouseClick(button(2), Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible()) << "Cancel did not close the dialog";
        dialog.reset();
        return true;
    }

    QString m_driverLog;
    QString m_colourLog;
};

class EachFailure : public EntryPointFailures, public testing::WithParamInterface<FailureCase> {
};

TEST_P(EachFailure, NeverCrashesOrHangsShowsItsMessageAndWritesNothingItShouldNot)
{
    const FailureCase& failureCase = GetParam();
    makeFail(failureCase);
    if (HasFatalFailure())
        return;
    const QMap<QString, QByteArray> before = snapshot();
    const QString valuesFile = flatbedFolder() + "TintovarValue.ini";
    const QString presetFile = flatbedFolder() + "hueset.qzc";

    const bool started = runAsAUserDoes();
    const QMap<QString, QByteArray> after = snapshot();

    QStringList messageTexts;
    for (const platform::Message& message : messages.shown)
        messageTexts << message.text;
    SCOPED_TRACE(("messages: " + messageTexts.join(u" | ")).toStdString());

    switch (failureCase.outcome) {
    case Outcome::StartFails: {
        EXPECT_FALSE(started);
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].text, failureCase.library == Driver ? err129 : versionNotSupported);
        EXPECT_EQ(messages.shown[0].caption, QCoreApplication::applicationName());
        EXPECT_EQ(after, before);
        break;
    }
    case Outcome::NothingShows: {
        ASSERT_TRUE(started);
        EXPECT_EQ(messageTexts, QStringList{addQuestion});
        QMap<QString, QByteArray> expected = before;
        expected.insert(valuesFile, valuesAfterACleanRun);
        EXPECT_EQ(after.keys(), expected.keys());
        for (const QString& path : expected.keys())
            EXPECT_EQ(after.value(path), expected.value(path)) << path.toStdString();
        break;
    }
    case Outcome::ScanReports: {
        ASSERT_TRUE(started);
        int reports = 0;
        bool asked = false;
        for (const platform::Message& message : messages.shown) {
            if (message.text == addQuestion) {
                asked = true;
                continue;
            }
            EXPECT_TRUE(message.text.startsWith(statusReportStart)) << message.text.toStdString();
            EXPECT_EQ(message.caption, "Scanner");
            EXPECT_EQ(message.icon, platform::MessageIcon::Exclamation);
            ++reports;
        }
        EXPECT_GE(reports, 1);
        // Only the values file, and the preset file when Add was asked, change.
        for (const QString& path : before.keys()) {
            if (path != presetFile || !asked) {
                EXPECT_EQ(after.value(path), before.value(path)) << path.toStdString();
            }
        }
        EXPECT_EQ(after.keys().size(), before.keys().size() + 1);
        EXPECT_TRUE(after.contains(valuesFile));
        EXPECT_TRUE(presets::isLengthInFormat(after.value(presetFile).size()));
        EXPECT_TRUE(after.value(presetFile).startsWith(before.value(presetFile))) << "the header is kept";
        EXPECT_EQ(after.value(valuesFile).contains("[Custom 1]"), asked);
        EXPECT_EQ(platform::readProfileString(valuesFile, u"SaveCustom", u"Gamma", {}, 8), "10")
            << "the close saved the values";
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(EntryPoints, EachFailure, testing::ValuesIn(failureCases()),
                         [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// The table above says which entry points one run calls at most once; a run
// without any failure shows it, and shows the outcome "nothing shows" stands for.
TEST_F(EntryPointFailures, ARunWithoutFailureCallsEachEntryPointAsTheTableSays)
{
    ASSERT_TRUE(runAsAUserDoes());
    EXPECT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(readFile(flatbedFolder() + "TintovarValue.ini"), valuesAfterACleanRun);

    const QStringList driverCalls = callNames(readDriverLog(m_driverLog));
    QStringList colourCalls;
    for (const ColourCall& call : readColourLog(m_colourLog))
        colourCalls << QString::fromLatin1(call.entryPoint);
    for (const EntryPoint& entryPoint : entryPoints) {
        SCOPED_TRACE(entryPoint.name);
        const QStringList& calls = entryPoint.library == Driver ? driverCalls : colourCalls;
        const qsizetype count = calls.count(QString::fromLatin1(entryPoint.name));
        if (entryPoint.fromSecondCall)
            EXPECT_GE(count, 2);
        else
            EXPECT_LE(count, 1);
    }
}

} // namespace
} // namespace tintovar::test
