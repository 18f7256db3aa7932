#pragma once

#include <unistd.h>

#include <utility>

namespace tintovar::platform {

// Owns a POSIX file descriptor, for what Qt's file classes cannot do: an
// advisory lock that must outlive a rename, or a descriptor handed on from one
// owner to the next.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int descriptor) noexcept
        : m_descriptor(descriptor)
    {
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept
        : m_descriptor(other.release())
    {
    }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    ~FileDescriptor() { reset(); }

    int get() const { return m_descriptor; }
    bool isValid() const { return m_descriptor >= 0; }
    // Gives the descriptor up without closing it.
    int release() { return std::exchange(m_descriptor, -1); }
    void reset(int descriptor = -1)
    {
        const int previous = std::exchange(m_descriptor, descriptor);
        if (previous >= 0)
            ::close(previous);
    }

private:
    int m_descriptor = -1;
};

} // namespace tintovar::platform
