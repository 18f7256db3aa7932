/*
 * Installs the sample tree into a temporary root before each test and drives the main scanner
 * dialog the way a user does. start() is the only place the dialog is created, so it must run
 * before scan(), control(), controlText() or anything else that uses `dialog`. It also installs a
 * lamp-wait hook that counts waits, and, unless told not to, a handler that answers the scanner
 * list. The folder and setting helpers build paths under `root` and write profile entries there,
 * and snapshot() gives tests a before-and-after view of every file.
 */
#include "MainDialogFixture.h"

#include "platform/Folders.h"
#include "WidgetDriving.h"
#include "platform/ProfileFile.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace tintovar::test {

void MainDialogFixture::SetUp()
{
    // A fatal failure here ends SetUp, and googletest then skips the test body; errorText carries
    // the reason into the failure message.
    QString errorText;
    ASSERT_TRUE(sample::installSampleRoot(root.path(), binaryDir(), &errorText))
        << errorText.toStdString();
}

QString MainDialogFixture::scannerFolder(const sample::SampleScanner& scanner) const
{
    // Plain concatenation relies on root.path() ending in a separator, giving
    // "<root>/twain_32/<folderName>/".
    return root.path() + QStringLiteral("twain_32/") + scanner.folderName + QLatin1Char('/');
}

QString MainDialogFixture::colourFolder() const
{
    return platform::Folders(root.path()).colourFolder();
}

QString MainDialogFixture::logDriverCalls(const QString& folder)
{
    // The file name comes from a hash of the folder, so each folder gets its own log under `logs`,
    // and calling this twice for the same folder reuses the same path.
    const QString logPath = logs.filePath(QStringLiteral("driver-%1.log").arg(qHash(folder)));
    setDriverSetting(folder, QStringLiteral("LogFile"), logPath);
    return logPath;
}

void MainDialogFixture::setDriverSetting(const QString& folder, const QString& key,
                                         const QString& value)
{
    // ASSERT_TRUE returns only from this helper, so the calling test records the failure but keeps
    // running.
    ASSERT_TRUE(platform::writeProfileString(folder + QStringLiteral("sample-driver.conf"),
                                             u"Driver", key, value));
}

bool MainDialogFixture::start(int choice, ListAnswer answer)
{
    // Assigning to the unique_ptr destroys any dialog left by an earlier start().
    dialog = makeDialog ? makeDialog()
                        : std::make_unique<app::CScannerDlg>(platform::Folders(root.path()), messages);
    // The real wait is replaced by a counter, so scans do not sleep; duringLampWait lets a test
    // act at the moment of each wait.
    dialog->setLampWait([this] {
        ++lampWaits;
        if (duringLampWait)
            duringLampWait();
    });
    // The handler is registered before OnInitDialog, the call that opens the scanner list; with
    // None, no handler is registered.
    if (answer != ListAnswer::None) {
        whenModalDialogOpens([choice, answer](QWidget* list) {
            if (answer == ListAnswer::Escape) {
                QTest::keyClick(list, Qt::Key_Escape);
                return;
            }
            // The list's buttons are found by id: row `choice` is clicked in list 1016, then the
            // button with id 1 is pressed.
            auto* names = platform::control<QListWidget>(*list, 1016);
            ASSERT_NE(names, nullptr);
            ASSERT_LT(choice, names->count());
            clickRow(*names, choice);
            QTest::mouseClick(platform::control<QPushButton>(*list, 1), Qt::LeftButton);
        });
    }
    return dialog->OnInitDialog();
}

void MainDialogFixture::scan()
{
    // Tests check results right after this returns, so they rely on the click handler running the
    // whole scan before the click returns.
    QTest::mouseClick(platform::control<QPushButton>(*dialog, 1002), Qt::LeftButton);
}

void MainDialogFixture::setApplyIcc(const QString& folder, bool checked)
{
    ASSERT_TRUE(platform::writeProfileString(folder + QStringLiteral("hueset.ini"), u"Custom",
                                             u"ApplyICC", checked ? QStringLiteral("1")
                                                                  : QStringLiteral("0")));
}

QMap<QString, QByteArray> MainDialogFixture::snapshot() const
{
    QMap<QString, QByteArray> files;
    // Hidden files are included and folders are not; keys are full paths, so comparing two maps
    // compares both the set of files and their bytes.
    QDirIterator entries(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        files.insert(path, readFile(path));
    }
    return files;
}

QString MainDialogFixture::controlText(int id) const
{
    QWidget* widget = platform::controlById(*dialog, id);
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* group = qobject_cast<QGroupBox*>(widget))
        return group->title();
    // Any other widget type is recorded as a non-fatal failure and yields an empty string.
    ADD_FAILURE() << "control " << id << " has no text";
    return {};
}

} // namespace tintovar::test
