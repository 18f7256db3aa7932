#include "SaneDevice.h"

#include <algorithm>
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
    return status;
}

void SaneDevice::cancel()
{
    if (!m_scanning)
        return;
    sane_cancel(m_handle.get());
    m_scanning = false;
}

} // namespace tintovar::sane_driver
