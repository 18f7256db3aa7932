#include "SaneDevice.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tintovar::sane_driver {

SaneLibrary::~SaneLibrary()
{
    exit();
}

SANE_Status SaneLibrary::initialise()
{
    if (m_initialised)
        return SANE_STATUS_GOOD;
    SANE_Int version = 0;
    // No authorisation callback: a backend that asks for a password fails to open.
    const SANE_Status status = sane_init(&version, nullptr);
    m_initialised = status == SANE_STATUS_GOOD;
    return status;
}

void SaneLibrary::exit()
{
    if (!m_initialised)
        return;
    sane_exit();
    m_initialised = false;
}

namespace {

DeviceIdentity identity(const SANE_Device& device)
{
    const QByteArray description = QByteArray(device.vendor) + ' ' + QByteArray(device.model);
    return DeviceIdentity{QByteArray(device.name), description.trimmed()};
}

// The devices libsane finds; network scanners count too, for a user who set
// up the net backend.
const SANE_Device* const* listDevices(SANE_Status& status)
{
    const SANE_Device** devices = nullptr;
    status = sane_get_devices(&devices, SANE_FALSE);
    return status == SANE_STATUS_GOOD ? devices : nullptr;
}

} // namespace

std::optional<DeviceIdentity> firstDevice(SANE_Status& status)
{
    const SANE_Device* const* devices = listDevices(status);
    if (devices == nullptr || devices[0] == nullptr)
        return std::nullopt;
    return identity(*devices[0]);
}

DeviceIdentity describeDevice(const QByteArray& name)
{
    SANE_Status status = SANE_STATUS_GOOD;
    const SANE_Device* const* devices = listDevices(status);
    for (; devices != nullptr && *devices != nullptr; ++devices) {
        if (name == (*devices)->name)
            return identity(**devices);
    }
    return DeviceIdentity{name, name};
}

std::size_t OptionHandle::wordCount() const
{
    return std::max<std::size_t>(1, static_cast<std::size_t>(descriptor->size) / sizeof(SANE_Word));
}

void SaneDevice::CloseHandle::operator()(void* handle) const
{
    sane_close(handle);
}

SANE_Status SaneDevice::open(const QByteArray& name)
{
    close();
    SANE_Handle handle = nullptr;
    const SANE_Status status = sane_open(name.constData(), &handle);
    if (status == SANE_STATUS_GOOD)
        m_handle.reset(handle);
    return status;
}

void SaneDevice::close()
{
    cancel();
    m_handle.reset();
}

SANE_Int SaneDevice::optionCount() const
{
    if (!isOpen())
        return 0;
    SANE_Int count = 0;
    if (sane_control_option(m_handle.get(), 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return 0;
    return count;
}

std::optional<OptionHandle> SaneDevice::option(SANE_Int index) const
{
    if (!isOpen())
        return std::nullopt;
    const SANE_Option_Descriptor* descriptor = sane_get_option_descriptor(m_handle.get(), index);
    if (descriptor == nullptr)
        return std::nullopt;
    return OptionHandle{index, descriptor};
}

std::optional<OptionHandle> SaneDevice::findOption(std::string_view name) const
{
    const SANE_Int count = optionCount();
    for (SANE_Int index = 1; index < count; ++index) {
        const std::optional<OptionHandle> candidate = option(index);
        if (candidate && candidate->descriptor->name != nullptr && name == candidate->descriptor->name)
            return candidate;
    }
    return std::nullopt;
}

SANE_Status SaneDevice::readWords(const OptionHandle& option, std::vector<SANE_Word>& words) const
{
    words.assign(option.wordCount(), 0);
    return sane_control_option(m_handle.get(), option.index, SANE_ACTION_GET_VALUE, words.data(), nullptr);
}

SANE_Status SaneDevice::writeWords(const OptionHandle& option, std::vector<SANE_Word> words)
{
    // The device may round the values; it writes what it took back into the buffer.
    words.resize(option.wordCount(), words.empty() ? 0 : words.back());
    return sane_control_option(m_handle.get(), option.index, SANE_ACTION_SET_VALUE, words.data(), nullptr);
}

SANE_Status SaneDevice::readText(const OptionHandle& option, QByteArray& text) const
{
    std::vector<char> buffer(static_cast<std::size_t>(std::max<SANE_Int>(option.descriptor->size, 1)) + 1, '\0');
    const SANE_Status status =
        sane_control_option(m_handle.get(), option.index, SANE_ACTION_GET_VALUE, buffer.data(), nullptr);
    text = QByteArray(buffer.data());
    return status;
}

SANE_Status SaneDevice::writeText(const OptionHandle& option, const QByteArray& text)
{
    // The option's size counts the terminating NUL; longer text is cut.
    std::vector<char> buffer(static_cast<std::size_t>(std::max<SANE_Int>(option.descriptor->size, 1)), '\0');
    std::memcpy(buffer.data(), text.constData(), std::min<std::size_t>(text.size(), buffer.size() - 1));
    return sane_control_option(m_handle.get(), option.index, SANE_ACTION_SET_VALUE, buffer.data(), nullptr);
}

SANE_Status SaneDevice::start()
{
    cancel();
    const SANE_Status status = sane_start(m_handle.get());
    m_scanning = status == SANE_STATUS_GOOD;
    m_frameGaveData = false;
    return status;
}

SANE_Status SaneDevice::parameters(SANE_Parameters& parameters) const
{
    return sane_get_parameters(m_handle.get(), &parameters);
}

SANE_Status SaneDevice::read(std::span<std::uint8_t> destination, std::size_t& length)
{
    SANE_Int received = 0;
    const auto wanted = static_cast<SANE_Int>(std::min<std::size_t>(destination.size(), 1 << 30));
    const SANE_Status status = sane_read(m_handle.get(), destination.data(), wanted, &received);
    length = static_cast<std::size_t>(std::max<SANE_Int>(received, 0));
    if (length > 0)
        m_frameGaveData = true;
    return status;
}

// Backends built on SANE's thread helper read the device in a thread that
// writes the frame into a pipe, and sane_cancel ends that thread with an
// asynchronous pthread_cancel and then joins it. Cancelled while it is still
// starting up, the thread is inside malloc, holding its arena's lock; on its
// way out it frees its cache into that same arena, waits for the lock it
// holds itself, and sane_cancel waits in the join for ever. Once the thread
// has written into the pipe it is past its allocations and blocks in write,
// where cancelling it is safe. So a frame that has given no data yet (a read
// that failed at once, a frame refused after sane_start) is cancelled only
// after its select descriptor becomes readable. A backend without a select
// descriptor, or a device that sends nothing within kFrameStartWait, is
// cancelled as it is. The thread frees its buffer once more after its last
// write; a frame ended then would meet it there only if the thread stood
// still inside free while the driver hands on every line left in the pipe.
void SaneDevice::waitForFrameData() const
{
    SANE_Int descriptor = -1;
    if (sane_get_select_fd(m_handle.get(), &descriptor) != SANE_STATUS_GOOD || descriptor < 0)
        return;
    pollfd readable{descriptor, POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + kFrameStartWait;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return;
        const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
        if (ready >= 0 || errno != EINTR)
            return;
    }
}

void SaneDevice::cancel()
{
    if (!m_scanning)
        return;
    if (!m_frameGaveData)
        waitForFrameData();
    sane_cancel(m_handle.get());
    m_scanning = false;
}

} // namespace tintovar::sane_driver
