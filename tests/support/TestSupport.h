#pragma once

#include "platform/MessageService.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <ostream>
#include <span>

// Readable failure messages for Qt's text types.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace tintovar::test {

// Where the build put the program, the sample libraries and the installer.
QString binaryDir();

// A temporary folder that is removed with the object.
class TemporaryFolder {
public:
    TemporaryFolder();
    const QString& path() const { return m_path; }  // ends in "/"
    QString filePath(const QString& relative) const { return m_path + relative; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& contents);  // creates folders
// The names of the files in `folder`, hidden ones too, sorted: what a test
// looks at to see that nothing was left behind.
QStringList filesIn(const QString& folder);

// Where two pages of bytes first differ: -1 when they are alike, 0 when their
// sizes differ. (EXPECT_EQ on whole pages would print megabytes.)
long long firstDifferentByte(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second);

// Records every message and answers it from a script (Ok when the script is
// empty). An optional hook runs when a message is shown, so a test can look at
// the screen while the message is up.
class ScriptedMessageService final : public platform::MessageService {
public:
    platform::MessageAnswer show(QWidget* owner, const platform::Message& message) override;

    QList<platform::Message> shown;
    QList<platform::MessageAnswer> answers;
    std::function<void(const platform::Message&)> onShow;
};

// Runs `action` on the next modal dialog that opens, from inside its event
// loop (for dialogs run with exec()). Gives up after a few seconds.
void whenModalDialogOpens(std::function<void(QWidget* dialog)> action);

} // namespace tintovar::test
