/*
 * Wraps dlopen, dlsym and dlclose so that each object holds at most one library handle, and closes
 * it when the object is destroyed, loads again or is move-assigned over. A moved-from object holds
 * nothing. load records the path only on success and otherwise keeps the loader's reason.
 * errorText is not cleared by unload and lasts until the next load.
 */
#include "platform/SharedLibrary.h"

#include "platform/Folders.h"

#include <QFile>

#include <dlfcn.h>

#include <utility>

namespace tintovar::platform {

SharedLibrary::~SharedLibrary()
{
    unload();
}

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr))
    , m_path(std::exchange(other.m_path, {}))
    , m_errorText(std::exchange(other.m_errorText, {}))
{
}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept
{
    // Without this check, unload would close the handle and the next line would then take back the
    // null one, losing the library.
    if (this == &other)
        return *this;
    unload();
    m_handle = std::exchange(other.m_handle, nullptr);
    m_path = std::exchange(other.m_path, {});
    m_errorText = std::exchange(other.m_errorText, {});
    return *this;
}

bool SharedLibrary::load(const QString& path)
{
    unload();
    m_errorText.clear();
    // dlopen() with no name hands back the program itself, which would look
    // like a library that loaded but lacks every entry point.
    if (path.isEmpty()) {
        m_errorText = QStringLiteral("No library file was named.");
        return false;
    }

    const QString resolvedPath = findExistingPath(path);
    // RTLD_NOW resolves every undefined symbol before dlopen returns, so a missing dependency
    // fails here rather than at the first call into the library.
    m_handle = dlopen(QFile::encodeName(resolvedPath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr) {
        const char* reason = dlerror();
        m_errorText = reason != nullptr ? QString::fromLocal8Bit(reason)
                                        : QStringLiteral("%1 could not be loaded.").arg(resolvedPath);
        return false;
    }
    m_path = resolvedPath;
    return true;
}

void SharedLibrary::unload()
{
    if (m_handle != nullptr)
        dlclose(m_handle);
    m_handle = nullptr;
    m_path.clear();
}

void* SharedLibrary::symbol(const char* name) const
{
    if (m_handle == nullptr || name == nullptr)
        return nullptr;
    return dlsym(m_handle, name);
}

} // namespace tintovar::platform
