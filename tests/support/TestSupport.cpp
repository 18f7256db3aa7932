/*
 * Shared helpers for the tests: file reading and writing, temporary folders, byte comparison, a
 * scripted message service and a hook that acts on the next modal dialog. Problems a test should
 * see are raised with ADD_FAILURE, which records them without stopping the test.
 */
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>


namespace tintovar::test {

QString binaryDir()
{
    return QStringLiteral(TINTOVAR_BINARY_DIR);
}

// m_path is built from m_dir, which the class declares first, so m_dir is constructed before it.
TemporaryFolder::TemporaryFolder()
    : m_path(m_dir.path() + QLatin1Char('/'))
{
    if (!m_dir.isValid())
        ADD_FAILURE() << "cannot create a temporary folder";
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // An unreadable or missing file gives the same empty result as an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return;
    }
    file.write(contents);
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

long long firstDifferentByte(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second)
{
    // Sizes are checked first because std::mismatch with three iterators reads the second span as
    // far as the first. For {1,2,3} and {1,9,3} the result is 1.
    if (first.size() != second.size())
        return 0;
    const auto difference = std::mismatch(first.begin(), first.end(), second.begin());
    return difference.first == first.end() ? -1 : difference.first - first.begin();
}

platform::MessageAnswer ScriptedMessageService::show(QWidget*, const platform::Message& message)
{
    shown.append(message);
    // The message is recorded before the hook runs, and scripted answers are used up in the order
    // given.
    if (onShow)
        onShow(message);
    if (answers.isEmpty())
        return platform::MessageAnswer::Ok;
    return answers.takeFirst();
}

void whenModalDialogOpens(std::function<void(QWidget* dialog)> action)
{
    // Parented to the application, and deleted once it has acted.
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action, attempts = 0]() mutable {
        QWidget* dialog = QApplication::activeModalWidget();
        // Polled every 10 ms, it gives up after 500 attempts, about five seconds.
        if (dialog == nullptr && ++attempts < 500)
            return;
        timer->stop();
        timer->deleteLater();
        if (dialog == nullptr) {
            ADD_FAILURE() << "no modal dialog opened";
            return;
        }
        action(dialog);
    });
    timer->start();
}

} // namespace tintovar::test
