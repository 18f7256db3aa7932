#pragma once

#include <QString>

// A loaded shared library, unloaded when the object goes away. Move-only.
namespace tintovar::platform {

class SharedLibrary {
public:
    SharedLibrary() = default;
    ~SharedLibrary();
    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Unloads any library held, then loads `path` (looked up without regard to
    // case when the exact spelling is absent). On failure errorText() holds the
    // loader's reason.
    bool load(const QString& path);
    void unload();

    bool isLoaded() const { return m_handle != nullptr; }
    const QString& path() const { return m_path; }
    const QString& errorText() const { return m_errorText; }

    // The address of an exported symbol, or null when the library lacks it.
    void* symbol(const char* name) const;

    template <typename Function>
    Function resolve(const char* name) const
    {
        return reinterpret_cast<Function>(symbol(name));
    }

private:
    void* m_handle = nullptr;
    QString m_path;
    QString m_errorText;
};

} // namespace tintovar::platform
