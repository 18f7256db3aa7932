#pragma once

#include <QString>
#include <QStringList>

// The folders a scanner installation lives in. The root stands for the folder
// that held "twain_32" and "system32" on the system the scanners were made for.
namespace tintovar::platform {

class Folders {
public:
    explicit Folders(QString root);

    // "--root DIR" or "--root=DIR" anywhere in `arguments` (the last one
    // given wins), else TINTOVAR_ROOT, else ~/.local/share/tintovar. A
    // relative root is taken from the current folder.
    static Folders fromCommandLine(const QStringList& arguments);

    // Each folder ends in "/". The sub-folders go through findExistingPath, so
    // a folder that exists in another case is given in that spelling.
    const QString& root() const { return m_root; }
    QString twainFolder() const;                     // ROOT/twain_32/
    QString systemFolder() const;                    // ROOT/system32/
    QString colourFolder() const;                    // ROOT/system32/spool/drivers/color/

private:
    QString m_root;
};

// Returns folder + "/" unless it already ends in "/".
QString withTrailingSlash(const QString& folder);

// The path of an existing file or folder that matches `path`, looking each
// component up without regard to case when its exact spelling is absent (of
// several spellings that differ only in case, the first in code-point order).
// Doubled "/" are accepted; a resolved path has single ones and keeps a
// trailing "/". Returns `path` unchanged when it exists as spelt or nothing
// matches, so a caller that creates the file gets the spelling it asked for.
QString findExistingPath(const QString& path);

} // namespace tintovar::platform
