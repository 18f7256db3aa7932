#include "BridgeState.h"

#include "DeviceOptions.h"
#include "PageLines.h"

#include <QUrl>

#include <sane/saneopts.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>

namespace tintovar::sane_driver {

using drivers::logArgument;
using drivers::logBytes;
using scanner::ScanParameterRecord;
using scanner::ScannerAbilityExRecord;
using scanner::ScannerAbilityRecord;

namespace {

// Record lengths are in 1/300 inch.
constexpr double kRecordUnitsPerInch = 300.0;
constexpr double kMillimetresPerInch = 25.4;

// The program's request before a feeder scan: does the driver place the page
// itself? SANE backends describe the area in their own feeder coordinates, so
// the bridge answers yes and the page is not shifted by the program.
constexpr int32_t kCentringOperation = 1;
constexpr int32_t kCentringRequest = 21;

constexpr uint8_t kPixelAlign = 4;

// As much as one sane_read asks for; SANE's own frontend reads 32 KiB.
constexpr std::size_t kDeviceReadSize = 64 * 1024;

constexpr uint16_t kSourceFlatbedOnly = ScannerAbilityExRecord::kSourceFlatbed;
constexpr uint16_t kSourceFlatbedAndFeeder =
    ScannerAbilityExRecord::kSourceFlatbed | ScannerAbilityExRecord::kSourceFlatbedAndFeeder;
constexpr uint16_t kSourceFeederOnly = 0;

// Values with blanks ("Color pattern") are percent-encoded, so that a log
// line stays a list of blank-separated key=value pairs; device names keep
// their ":" readable.
QString logText(const char* key, const QString& value)
{
    return logArgument(key, QString::fromLatin1(QUrl::toPercentEncoding(value, ":/,")));
}

QString logNumber(const char* key, double value)
{
    return logArgument(key, QString::number(value));
}

bool isFlatbedName(const QString& name)
{
    return name.contains(u"flatbed", Qt::CaseInsensitive);
}

bool isFeederName(const QString& name)
{
    return name.contains(u"feeder", Qt::CaseInsensitive) || name.contains(u"adf", Qt::CaseInsensitive);
}

bool isOneSidedFeederName(const QString& name)
{
    return isFeederName(name) && !name.contains(u"duplex", Qt::CaseInsensitive)
           && !name.contains(u"back", Qt::CaseInsensitive);
}

// The device's name for the flatbed or the feeder. A feeder that scans one
// side is preferred: the program asks for one page.
std::optional<QString> sourceName(const QStringList& choices, bool feeder)
{
    const auto matching = [&](auto&& accepts) -> std::optional<QString> {
        const auto found = std::find_if(choices.begin(), choices.end(), accepts);
        if (found == choices.end())
            return std::nullopt;
        return *found;
    };
    if (!feeder)
        return matching(isFlatbedName);
    if (const std::optional<QString> oneSided = matching(isOneSidedFeederName))
        return oneSided;
    return matching(isFeederName);
}

// The colour mode among the device's modes: "Color" as SANE names it, else
// any other full-colour spelling.
std::optional<QString> colourModeName(const QStringList& modes)
{
    for (const QString& mode : modes) {
        if (mode.compare(QLatin1String(SANE_VALUE_SCAN_MODE_COLOR), Qt::CaseInsensitive) == 0)
            return mode;
    }
    for (const QString& mode : modes) {
        const bool colour =
            mode.contains(u"color", Qt::CaseInsensitive) || mode.contains(u"colour", Qt::CaseInsensitive);
        const bool reduced =
            mode.contains(u"lineart", Qt::CaseInsensitive) || mode.contains(u"halftone", Qt::CaseInsensitive);
        if (colour && !reduced)
            return mode;
    }
    return std::nullopt;
}

// A length in 1/300 inch in the unit of a geometry option. Pixels are counted
// at the scan resolution.
double toOptionUnit(double recordLength, SANE_Unit unit, double resolution)
{
    if (unit == SANE_UNIT_PIXEL)
        return recordLength * resolution / kRecordUnitsPerInch;
    return recordLength * kMillimetresPerInch / kRecordUnitsPerInch;
}

double fromOptionUnit(double length, SANE_Unit unit, double resolution)
{
    if (unit == SANE_UNIT_PIXEL)
        return resolution > 0.0 ? length * kRecordUnitsPerInch / resolution : 0.0;
    return length * kRecordUnitsPerInch / kMillimetresPerInch;
}

// The program's 256-entry table stretched or squeezed to the device's table
// length and scaled to its output range.
std::vector<SANE_Word> resizedGammaTable(const uint8_t* table, int32_t length, const SANE_Option_Descriptor& option,
                                         std::size_t deviceLength)
{
    const double largest = largestValue(option).value_or(255.0);
    std::vector<SANE_Word> words(deviceLength);
    for (std::size_t index = 0; index < deviceLength; ++index) {
        const double position = deviceLength > 1 ? double(index) * (length - 1) / double(deviceLength - 1) : 0.0;
        const auto source = static_cast<std::size_t>(std::lround(position));
        words[index] = nearestAllowedWord(option, table[source] * largest / 255.0);
    }
    return words;
}

} // namespace

BridgeState::BridgeState(QString folder)
    : m_folder(std::move(folder))
{
}

SANE_Status BridgeState::track(SANE_Status status)
{
    m_lastStatus = status;
    return status;
}

bool BridgeState::isLogging() const
{
    return !m_settings.logPath.isEmpty();
}

int32_t BridgeState::finish(const char* entryPoint, const QString& arguments, int32_t result)
{
    if (!isLogging())
        return result;
    m_log.write(QLatin1String(entryPoint) + arguments + logArgument("status", m_lastStatus)
                + logArgument("result", result));
    return result;
}

int32_t BridgeState::refuse(const char* entryPoint, const QString& arguments)
{
    track(SANE_STATUS_INVAL);
    return finish(entryPoint, arguments, 0);
}

int32_t BridgeState::initializeDriver()
{
    m_settings = readBridgeSettings(m_folder);
    m_log.open(m_settings.logPath);
    return finish("InitializeDriver", {}, track(m_sane.initialise()) == SANE_STATUS_GOOD ? 1 : 0);
}

int32_t BridgeState::initializeScanner()
{
    if (!m_sane.isInitialised())
        return refuse("InitializeScanner");
    if (m_device.isOpen())
        return finish("InitializeScanner", logText("device", QString::fromUtf8(m_identity.name)), 1);

    DeviceIdentity identity{m_settings.device, {}};
    if (identity.name.isEmpty()) {
        SANE_Status status = SANE_STATUS_GOOD;
        const std::optional<DeviceIdentity> first = firstDevice(status);
        if (!first) {
            // An empty list is not a SANE failure, but there is no scanner to open.
            track(status == SANE_STATUS_GOOD ? SANE_STATUS_INVAL : status);
            return finish("InitializeScanner", logText("device", QString()), 0);
        }
        identity = *first;
    }

    const QString arguments = logText("device", QString::fromUtf8(identity.name));
    if (track(m_device.open(identity.name)) != SANE_STATUS_GOOD)
        return finish("InitializeScanner", arguments, 0);
    m_identity = identity.description.isEmpty() ? describeDevice(identity.name) : identity;
    applyConfiguredOptions();
    return finish("InitializeScanner", arguments, 1);
}

std::vector<BridgeState::ConfiguredOption> BridgeState::configuredOptions() const
{
    // The settings file cannot list its keys, so each of the device's option
    // names is looked up in it, in the device's order.
    const ConfiguredOptions configured(m_settings);
    std::vector<ConfiguredOption> options;
    for (SANE_Int index = 1; index < m_device.optionCount(); ++index) {
        const std::optional<OptionHandle> option = m_device.option(index);
        if (!option || option->descriptor->name == nullptr || *option->descriptor->name == '\0')
            continue;
        const QString name = QString::fromUtf8(option->descriptor->name);
        if (const std::optional<QString> value = configured.value(name))
            options.push_back({name, *value});
    }
    return options;
}

void BridgeState::logOption(const ConfiguredOption& option, std::optional<SANE_Status> status)
{
    if (!isLogging())
        return;
    QString line = QStringLiteral("SetOption") + logText("name", option.name) + logText("value", option.value);
    // An option the device keeps inactive is not set at all.
    if (!status)
        line += logArgument("inactive", 1) + logArgument("result", 0);
    else
        line += logArgument("status", *status) + logArgument("result", *status == SANE_STATUS_GOOD ? 1 : 0);
    m_log.write(line);
}

void BridgeState::applyConfiguredOptions()
{
    std::vector<ConfiguredOption> pending = configuredOptions();

    // Setting one option can make another active, so the rest are tried again
    // until a round sets nothing new.
    bool appliedSome = true;
    while (appliedSome) {
        appliedSome = false;
        for (auto entry = pending.begin(); entry != pending.end();) {
            const std::optional<OptionHandle> option = activeOption(m_device, entry->name.toStdString());
            if (!option) {
                ++entry;
                continue;
            }
            logOption(*entry, setOptionFromText(m_device, *option, entry->value));
            entry = pending.erase(entry);
            appliedSome = true;
        }
    }
    for (const ConfiguredOption& entry : pending)
        logOption(entry, std::nullopt);
}

uint16_t BridgeState::sourceFlags() const
{
    const std::optional<OptionHandle> source = activeOption(m_device, SANE_NAME_SCAN_SOURCE);
    if (!source)
        return kSourceFlatbedOnly;
    const QStringList choices = textChoices(*source->descriptor);
    const bool flatbed = sourceName(choices, false).has_value();
    const bool feeder = sourceName(choices, true).has_value();
    if (flatbed && feeder)
        return kSourceFlatbedAndFeeder;
    if (feeder)
        return kSourceFeederOnly;
    // Sources the bridge does not recognise are scanned like a flatbed, from
    // whatever source the device has chosen.
    return kSourceFlatbedOnly;
}

uint16_t BridgeState::maxWidth() const
{
    const std::optional<OptionHandle> right = activeOption(m_device, SANE_NAME_SCAN_BR_X);
    if (!right)
        return 0;
    const std::optional<double> widest = largestValue(*right->descriptor);
    if (!widest)
        return 0;

    double resolution = 0.0;
    if (const std::optional<OptionHandle> option = activeOption(m_device, SANE_NAME_SCAN_RESOLUTION)) {
        std::vector<SANE_Word> words;
        if (m_device.readWords(*option, words) == SANE_STATUS_GOOD)
            resolution = wordValue(*option->descriptor, words.front());
    }
    const double width = fromOptionUnit(*widest, right->descriptor->unit, resolution);
    return static_cast<uint16_t>(std::clamp(width, 0.0, 65535.0));
}

int32_t BridgeState::getScannerAbility(uint8_t* record)
{
    if (!m_device.isOpen() || record == nullptr)
        return refuse("GetScannerAbility");

    // This record carries the device's vendor and model, NUL-terminated.
    ScannerAbilityRecord ability;
    const QByteArray description = m_identity.description.left(ScannerAbilityRecord::size - 1);
    std::memcpy(ability.data(), description.constData(), static_cast<std::size_t>(description.size()));
    std::memcpy(record, ability.data(), ability.size);
    return finish("GetScannerAbility", logText("model", QString::fromUtf8(description)), 1);
}

int32_t BridgeState::getScannerAbilityEx(uint8_t* record)
{
    if (!m_device.isOpen() || record == nullptr)
        return refuse("GetScannerAbilityEx");

    ScannerAbilityExRecord ability;
    ability.setSourceFlags(sourceFlags());
    ability.setMaxWidth(maxWidth());
    ability.setPixelAlign(kPixelAlign);
    std::memcpy(record, ability.data(), ability.size);
    return finish("GetScannerAbilityEx",
                  logArgument("sources", ability.sourceFlags()) + logArgument("maxWidth", ability.maxWidth()), 1);
}

std::optional<bool> BridgeState::deviceFlag(const QByteArray& name, SANE_Status& status) const
{
    status = SANE_STATUS_GOOD;
    if (name.isEmpty())
        return std::nullopt;
    return readFlag(m_device, name.toStdString(), status);
}

int32_t BridgeState::getADFStatus(uint8_t* paper)
{
    if (!m_device.isOpen() || paper == nullptr)
        return refuse("GetADFStatus");
    SANE_Status status = SANE_STATUS_GOOD;
    const std::optional<bool> loaded = deviceFlag(m_settings.paperOption, status);
    if (track(status) != SANE_STATUS_GOOD)
        return finish("GetADFStatus", {}, 0);
    // A device that cannot tell is assumed to hold paper; an empty feeder then
    // shows as a failing start.
    *paper = loaded.value_or(true) ? 1 : 0;
    return finish("GetADFStatus", logArgument("paper", *paper), 1);
}

int32_t BridgeState::getADFStatusEx(uint8_t* paper, uint8_t* feederStatus)
{
    const int32_t result = getADFStatus(paper);
    if (result != 0 && feederStatus != nullptr)
        *feederStatus = 0;
    return result;
}

SANE_Status BridgeState::chooseSource(uint8_t source)
{
    const bool feeder = source == ScanParameterRecord::kSourceFeeder;
    const std::optional<OptionHandle> option = activeOption(m_device, SANE_NAME_SCAN_SOURCE);
    if (!option)
        return feeder ? SANE_STATUS_UNSUPPORTED : SANE_STATUS_GOOD;

    const QStringList choices = textChoices(*option->descriptor);
    const std::optional<QString> name = sourceName(choices, feeder);
    if (name)
        return m_device.writeText(*option, name->toUtf8());
    // A flatbed scan on a device whose sources have unknown names keeps the
    // device's own choice, as the ability record promised.
    if (!feeder && !sourceName(choices, true))
        return SANE_STATUS_GOOD;
    return SANE_STATUS_UNSUPPORTED;
}

SANE_Status BridgeState::chooseColour()
{
    if (const std::optional<OptionHandle> mode = activeOption(m_device, SANE_NAME_SCAN_MODE)) {
        // A device without colour keeps its mode and its grey lines are
        // delivered as grey colour pixels.
        if (const std::optional<QString> colour = colourModeName(textChoices(*mode->descriptor))) {
            const SANE_Status status = m_device.writeText(*mode, colour->toUtf8());
            if (status != SANE_STATUS_GOOD)
                return status;
        }
    }
    if (const std::optional<OptionHandle> depth = activeOption(m_device, SANE_NAME_BIT_DEPTH))
        return setNearestNumber(m_device, *depth, 8).status;
    return SANE_STATUS_GOOD;
}

SANE_Status BridgeState::chooseResolution(const ScanParameterRecord& parameters, double& resolution)
{
    resolution = parameters.xResolution();
    const std::array<std::pair<const char*, double>, 3> resolutions{{
        {SANE_NAME_SCAN_RESOLUTION, double(parameters.xResolution())},
        {SANE_NAME_SCAN_X_RESOLUTION, double(parameters.xResolution())},
        {SANE_NAME_SCAN_Y_RESOLUTION, double(parameters.yResolution())},
    }};
    for (const auto& [name, wanted] : resolutions) {
        const std::optional<OptionHandle> option = activeOption(m_device, name);
        if (!option)
            continue;
        const NumberResult result = setNearestNumber(m_device, *option, wanted);
        if (result.status != SANE_STATUS_GOOD)
            return result.status;
        if (std::string_view(name) != SANE_NAME_SCAN_Y_RESOLUTION)
            resolution = result.value;
    }
    return SANE_STATUS_GOOD;
}

SANE_Status BridgeState::chooseArea(const ScanParameterRecord& parameters, double resolution)
{
    const std::array<std::pair<const char*, int>, 4> corners{{
        {SANE_NAME_SCAN_TL_X, parameters.left()},
        {SANE_NAME_SCAN_TL_Y, parameters.top()},
        {SANE_NAME_SCAN_BR_X, parameters.left() + parameters.width()},
        {SANE_NAME_SCAN_BR_Y, parameters.top() + parameters.length()},
    }};
    for (const auto& [name, position] : corners) {
        const std::optional<OptionHandle> option = activeOption(m_device, name);
        if (!option)
            continue;
        const double wanted = toOptionUnit(position, option->descriptor->unit, resolution);
        const SANE_Status status = setNearestNumber(m_device, *option, wanted).status;
        if (status != SANE_STATUS_GOOD)
            return status;
    }
    return SANE_STATUS_GOOD;
}

int32_t BridgeState::setScanParameter(const uint8_t* record)
{
    if (record == nullptr)
        return refuse("SetScanParameter");
    ScanParameterRecord parameters;
    std::memcpy(parameters.data(), record, parameters.size);
    QString arguments = logBytes("record", record, parameters.size);
    if (!m_device.isOpen())
        return refuse("SetScanParameter", arguments);
    // Lines are delivered as 24-bit colour only, and a page needs an area.
    if (parameters.bitsPerPixel() != 24 || parameters.pixelsPerLine() == 0 || parameters.lines() == 0)
        return refuse("SetScanParameter", arguments);

    // A read that failed left its frame running; the next page starts afresh.
    m_scan.reset();
    m_device.cancel();
    m_parameters.reset();

    // The source first: a feeder may offer another area than the flatbed.
    SANE_Status status = chooseSource(parameters.source());
    if (status == SANE_STATUS_GOOD)
        status = chooseColour();
    double resolution = 0.0;
    if (status == SANE_STATUS_GOOD)
        status = chooseResolution(parameters, resolution);
    if (status == SANE_STATUS_GOOD)
        status = chooseArea(parameters, resolution);
    if (track(status) != SANE_STATUS_GOOD)
        return finish("SetScanParameter", arguments, 0);

    // The profile's own options come last, so they override the bridge's choices.
    applyConfiguredOptions();
    m_parameters = parameters;
    arguments += logNumber("resolution", resolution);
    return finish("SetScanParameter", arguments, 1);
}

int32_t BridgeState::setGammaTable(const uint8_t* table, int32_t channel, int32_t length)
{
    QString arguments = logArgument("channel", channel) + logArgument("length", length);
    if (!m_device.isOpen() || table == nullptr || channel < 1 || channel > 3 || length < 1)
        return refuse("SetGammaTable", arguments);

    static constexpr std::array<const char*, 3> kChannelTables{
        SANE_NAME_GAMMA_VECTOR_R, SANE_NAME_GAMMA_VECTOR_G, SANE_NAME_GAMMA_VECTOR_B};
    const char* channelTable = kChannelTables[static_cast<std::size_t>(channel - 1)];

    // Many devices only take tables once custom gamma is switched on.
    std::optional<OptionHandle> option = activeOption(m_device, channelTable);
    if (!option) {
        if (const std::optional<OptionHandle> custom = activeOption(m_device, SANE_NAME_CUSTOM_GAMMA);
            custom && custom->isSettable() && custom->descriptor->type == SANE_TYPE_BOOL)
            m_device.writeWords(*custom, {SANE_TRUE});
        option = activeOption(m_device, channelTable);
    }
    // A single intensity table takes every channel's table; they are the same
    // table whenever the program sends them.
    if (!option)
        option = activeOption(m_device, SANE_NAME_GAMMA_VECTOR);
    if (!option || !option->isSettable()
        || (option->descriptor->type != SANE_TYPE_INT && option->descriptor->type != SANE_TYPE_FIXED)) {
        track(SANE_STATUS_GOOD);
        return finish("SetGammaTable", arguments + logText("option", QString()), 1);
    }

    const SANE_Option_Descriptor& descriptor = *option->descriptor;
    const std::size_t deviceLength = option->wordCount();
    arguments += logText("option", QString::fromUtf8(descriptor.name)) + logArgument("entries", qint64(deviceLength));
    const SANE_Status status =
        track(m_device.writeWords(*option, resizedGammaTable(table, length, descriptor, deviceLength)));
    if (status != SANE_STATUS_GOOD)
        return finish("SetGammaTable", arguments, 0);
    // What the device holds now, which may be rounded to its own steps.
    if (const std::optional<OptionHandle> written = m_device.option(option->index); written && isLogging())
        arguments += logArgument("table", optionText(m_device, *written));
    return finish("SetGammaTable", arguments, 1);
}

int32_t BridgeState::startScan()
{
    if (!m_device.isOpen() || !m_parameters)
        return refuse("StartScan");

    m_scan.reset();
    if (track(m_device.start()) != SANE_STATUS_GOOD)
        return finish("StartScan", {}, 0);

    SANE_Parameters frame{};
    if (track(m_device.parameters(frame)) != SANE_STATUS_GOOD) {
        m_device.cancel();
        return finish("StartScan", {}, 0);
    }
    const QString arguments = logArgument("format", frame.format) + logArgument("depth", frame.depth)
                              + logArgument("pixels", frame.pixels_per_line)
                              + logArgument("lineBytes", frame.bytes_per_line) + logArgument("lines", frame.lines);
    if (!isConvertibleFrame(frame)) {
        m_device.cancel();
        track(SANE_STATUS_UNSUPPORTED);
        return finish("StartScan", arguments, 0);
    }

    ActiveScan scan;
    scan.frame = frame;
    scan.deviceLine.resize(static_cast<std::size_t>(frame.bytes_per_line));
    scan.unread.resize(std::max<std::size_t>(kDeviceReadSize, scan.deviceLine.size()));
    m_scan = std::move(scan);
    return finish("StartScan", arguments, 1);
}

bool BridgeState::deviceHasMoreLines() const
{
    // A hand scanner does not know its length and reports -1 lines.
    const bool withinFrame = m_scan->frame.lines < 0 || m_scan->deviceLinesRead < m_scan->frame.lines;
    return withinFrame && (!m_scan->deviceEnded || m_scan->unreadStart < m_scan->unreadEnd);
}

SANE_Status BridgeState::readDeviceLine(std::size_t& received)
{
    ActiveScan& scan = *m_scan;
    received = 0;
    while (received < scan.deviceLine.size()) {
        if (scan.unreadStart == scan.unreadEnd) {
            if (scan.deviceEnded)
                break;
            std::size_t length = 0;
            const SANE_Status status = m_device.read(scan.unread, length);
            if (status == SANE_STATUS_EOF) {
                scan.deviceEnded = true;
                continue;
            }
            if (status != SANE_STATUS_GOOD)
                return status;
            scan.unreadStart = 0;
            scan.unreadEnd = length;
            continue;
        }
        const std::size_t taken = std::min(scan.deviceLine.size() - received, scan.unreadEnd - scan.unreadStart);
        std::memcpy(scan.deviceLine.data() + received, scan.unread.data() + scan.unreadStart, taken);
        scan.unreadStart += taken;
        received += taken;
    }
    if (received == scan.deviceLine.size())
        ++scan.deviceLinesRead;
    return SANE_STATUS_GOOD;
}

int32_t BridgeState::deliverLine(const char* entryPoint, uint8_t* destination, uint32_t byteCount)
{
    if (!m_scan || destination == nullptr)
        return refuse(entryPoint, logArgument("bytes", byteCount));
    // Formatting the arguments of every line costs more than the line itself.
    const QString arguments =
        isLogging() ? logArgument("line", m_scan->linesDelivered) + logArgument("bytes", byteCount) : QString();
    // One call, one whole line of the page asked for, and no line past its end.
    const uint32_t lineBytes = uint32_t{m_parameters->pixelsPerLine()} * 3;
    if (byteCount != lineBytes || m_scan->linesDelivered >= m_parameters->lines())
        return refuse(entryPoint, arguments);

    const std::span<uint8_t> line(destination, byteCount);
    std::size_t received = 0;
    if (deviceHasMoreLines() && track(readDeviceLine(received)) != SANE_STATUS_GOOD)
        return finish(entryPoint, arguments, 0);
    // Past the device's last line the page goes on in white.
    convertLine(m_scan->frame, std::span<const uint8_t>(m_scan->deviceLine.data(), received), line);
    ++m_scan->linesDelivered;
    track(SANE_STATUS_GOOD);
    return finish(entryPoint, arguments, 1);
}

int32_t BridgeState::readScan(uint8_t* destination, uint32_t byteCount)
{
    return deliverLine("ReadScan", destination, byteCount);
}

int32_t BridgeState::readScanEx(uint8_t* destination, uint32_t byteCount, uint32_t* bytesWritten)
{
    const int32_t result = deliverLine("ReadScanEx", destination, byteCount);
    if (bytesWritten != nullptr)
        *bytesWritten = result != 0 ? byteCount : 0;
    return result;
}

int32_t BridgeState::stopScan()
{
    if (!m_scan)
        return refuse("StopScan");
    m_scan.reset();
    m_device.cancel();
    track(SANE_STATUS_GOOD);
    return finish("StopScan", {}, 1);
}

int32_t BridgeState::terminateDriver()
{
    m_scan.reset();
    m_parameters.reset();
    m_device.close();
    m_sane.exit();
    track(SANE_STATUS_GOOD);
    finish("TerminateDriver", {}, 1);
    m_log.close();
    return 1;
}

int32_t BridgeState::getScannerStatusProc(uint8_t* status)
{
    if (status == nullptr)
        return refuse("GetScannerStatusProc");
    *status = m_lastStatus != SANE_STATUS_GOOD ? 1 : 0;
    return finish("GetScannerStatusProc", {}, 1);
}

int32_t BridgeState::getScannerStatusEx(uint8_t* address, uint8_t* type, uint8_t* scanMode, int32_t* errorCode)
{
    // SANE has no bus address, device type or mode number to report; the
    // error code is the SANE status of the last call to the device.
    if (address != nullptr)
        *address = 0;
    if (type != nullptr)
        *type = 0;
    if (scanMode != nullptr)
        *scanMode = 0;
    if (errorCode != nullptr)
        *errorCode = m_lastStatus;
    return finish("GetScannerStatusEx", logArgument("errorCode", m_lastStatus), 1);
}

int32_t BridgeState::startScanJob()
{
    if (!m_device.isOpen())
        return refuse("StartScanJob");
    return finish("StartScanJob", {}, 1);
}

int32_t BridgeState::endScanJob()
{
    if (!m_device.isOpen())
        return refuse("EndScanJob");
    return finish("EndScanJob", {}, 1);
}

int32_t BridgeState::selectDevice(int32_t deviceIndex)
{
    // The settings file chooses the device; only that one can be selected.
    if (!m_device.isOpen() || deviceIndex != 0)
        return refuse("SelectDevice", logArgument("device", deviceIndex));
    return finish("SelectDevice", logArgument("device", deviceIndex), 1);
}

int32_t BridgeState::getLightStatus(uint8_t* status)
{
    if (!m_device.isOpen() || status == nullptr)
        return refuse("GetLightStatus");
    SANE_Status readStatus = SANE_STATUS_GOOD;
    const std::optional<bool> lampOn = deviceFlag(m_settings.lampOption, readStatus);
    if (track(readStatus) != SANE_STATUS_GOOD)
        return finish("GetLightStatus", {}, 0);
    // SANE devices warm their lamps up inside sane_start, so a lamp that is
    // not switched off counts as ready.
    *status = lampOn.value_or(true) ? 1 : 0;
    return finish("GetLightStatus", logArgument("lamp", *status), 1);
}

int32_t BridgeState::lampOn()
{
    if (!m_device.isOpen())
        return refuse("LampOn");
    const std::optional<OptionHandle> lamp =
        m_settings.lampOption.isEmpty() ? std::nullopt : activeOption(m_device, m_settings.lampOption.toStdString());
    if (!lamp || !lamp->isSettable() || lamp->descriptor->type != SANE_TYPE_BOOL) {
        track(SANE_STATUS_GOOD);
        return finish("LampOn", {}, 1);
    }
    const SANE_Status status = track(m_device.writeWords(*lamp, {SANE_TRUE}));
    return finish("LampOn", {}, status == SANE_STATUS_GOOD ? 1 : 0);
}

int32_t BridgeState::generalOperation(int32_t operation, int32_t request, int32_t parameter, int32_t option,
                                      uint8_t* data)
{
    QString arguments = logArgument("operation", operation) + logArgument("request", request)
                        + logArgument("parameter", parameter) + logArgument("option", option);
    if (!m_device.isOpen() || operation != kCentringOperation || request != kCentringRequest)
        return refuse("GeneralOperation", arguments);
    if (data != nullptr)
        *data = 1;
    return finish("GeneralOperation", arguments + logArgument("data", 1), 1);
}

} // namespace tintovar::sane_driver
