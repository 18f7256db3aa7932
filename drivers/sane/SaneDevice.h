#pragma once

#include <sane/sane.h>

#include <QByteArray>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// Owning wrappers around libsane: the library from sane_init to sane_exit, and
// one opened device from sane_open to sane_close with its options and frames.
namespace tintovar::sane_driver {

// libsane between sane_init and sane_exit. libsane keeps its state per
// process, so the bridge holds exactly one of these.
class SaneLibrary {
public:
    SaneLibrary() = default;
    ~SaneLibrary();
    SaneLibrary(const SaneLibrary&) = delete;
    SaneLibrary& operator=(const SaneLibrary&) = delete;

    // Does nothing and succeeds when already initialised.
    SANE_Status initialise();
    void exit();
    bool isInitialised() const { return m_initialised; }

private:
    bool m_initialised = false;
};

// One entry of the device list.
struct DeviceIdentity {
    QByteArray name;         // what sane_open takes, e.g. "test:0"
    QByteArray description;  // vendor and model, for the ability record
};

// The first device libsane finds, or nothing when there is none; `status`
// receives sane_get_devices's answer.
std::optional<DeviceIdentity> firstDevice(SANE_Status& status);

// The named device with its vendor and model when libsane lists it; with
// its name for a description otherwise (a network device may not be listed).
DeviceIdentity describeDevice(const QByteArray& name);

// An option of the opened device: its index and its descriptor. The
// descriptor stays valid only until an option is set; look it up again after.
struct OptionHandle {
    SANE_Int index = 0;
    const SANE_Option_Descriptor* descriptor = nullptr;

    bool isActive() const { return SANE_OPTION_IS_ACTIVE(descriptor->cap); }
    bool isSettable() const { return SANE_OPTION_IS_SETTABLE(descriptor->cap); }
    bool isReadable() const { return (descriptor->cap & SANE_CAP_SOFT_DETECT) != 0; }
    // Number of words an INT, FIXED or BOOL option holds (arrays hold several).
    std::size_t wordCount() const;
};

class SaneDevice {
public:
    // Closes any device held first.
    SANE_Status open(const QByteArray& name);
    void close();
    bool isOpen() const { return m_handle != nullptr; }

    // Option 0 tells how many there are; the count can change when an option is set.
    SANE_Int optionCount() const;
    std::optional<OptionHandle> option(SANE_Int index) const;
    // Found by its name, active or not.
    std::optional<OptionHandle> findOption(std::string_view name) const;

    // Values of BOOL, INT and FIXED options are words, one per array element;
    // a single word given for an array option fills every element.
    SANE_Status readWords(const OptionHandle& option, std::vector<SANE_Word>& words) const;
    SANE_Status writeWords(const OptionHandle& option, std::vector<SANE_Word> words);
    SANE_Status readText(const OptionHandle& option, QByteArray& text) const;
    SANE_Status writeText(const OptionHandle& option, const QByteArray& text);

    // A frame runs from start() to cancel(); cancel() on a device without a
    // running frame does nothing.
    SANE_Status start();
    SANE_Status parameters(SANE_Parameters& parameters) const;
    // Reads at most destination.size() bytes; `length` tells how many came.
    SANE_Status read(std::span<std::uint8_t> destination, std::size_t& length);
    // A frame that has not yet given any data is cancelled only once the
    // device shows data on its select descriptor, or after
    // kFrameStartWait when it shows none (see SaneDevice.cpp).
    void cancel();
    bool isScanning() const { return m_scanning; }

    static constexpr std::chrono::milliseconds kFrameStartWait{2000};

private:
    struct CloseHandle {
        void operator()(void* handle) const;
    };

    void waitForFrameData() const;

    std::unique_ptr<void, CloseHandle> m_handle;
    bool m_scanning = false;
    bool m_frameGaveData = false;
};

} // namespace tintovar::sane_driver
