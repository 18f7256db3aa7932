/*
 * Implements the simulated scanner's entry points on one DriverState. Settings are read lazily by
 * loadSettingsOnce. Most calls pass through refuses, which rejects them until InitializeDriver has
 * succeeded or when the settings list them to fail. Each call ends in finish, which writes one log
 * line and returns the result. A session runs InitializeDriver, SetScanParameter and optionally
 * SetGammaTable, then StartScan, then ReadScan calls that stream the page one drawn line at a
 * time, then StopScan. TerminateDriver clears the session so the settings are read again.
 */
#include "DriverState.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <numeric>
#include <thread>
#include <utility>

namespace tintovar::sample_driver {

using drivers::logArgument;
using drivers::logBytes;

namespace {

const char* const kSettingsFileName = "sample-driver.conf";

// Maps every level to itself, so a channel's gamma step changes nothing until SetGammaTable
// replaces its table.
std::array<uint8_t, 256> identityTable()
{
    std::array<uint8_t, 256> table{};
    std::iota(table.begin(), table.end(), uint8_t{0});
    return table;
}

} // namespace

uint8_t ValueSequence::next()
{
    // An empty list always yields 0. The position stops at the last index, so {0,2,2,1} yields 0,
    // 2, 2, 1, 1, 1 and so on.
    if (m_values.isEmpty())
        return 0;
    const uint8_t value = m_values.at(m_position);
    if (m_position + 1 < m_values.size())
        ++m_position;
    return value;
}

DriverState::DriverState(QString folder)
    : m_folder(std::move(folder))
{
    resetSession();
}

// Clears only what a session holds; settings, the log, the call counters and the value sequences
// are renewed in loadSettingsOnce. Dropping m_sensor makes the next session's first StartScan
// build its profile transform again.
void DriverState::resetSession()
{
    m_driverReady = false;
    m_parameters.reset();
    m_page.reset();
    m_sensor.reset();
    m_line.clear();
    m_lineDrawn = -1;
    m_readPosition = 0;
    m_gammaTables.fill(identityTable());
}

void DriverState::loadSettingsOnce()
{
    if (m_settingsLoaded)
        return;
    m_settings = readDriverSettings(m_folder, QString::fromLatin1(kSettingsFileName));
    m_settingsLoaded = true;
    m_log.open(m_settings.logPath);
    // Counters and sequences restart only here, so they keep running across one session, through
    // failed InitializeDriver calls too.
    m_listedCalls.clear();
    m_lampStatus = ValueSequence(m_settings.lampStatus);
    m_feederPaper = ValueSequence(m_settings.feederPaper);
}

bool DriverState::configuredToFail(const char* entryPoint)
{
    const QString name = QString::fromLatin1(entryPoint);
    if (!m_settings.failingEntryPoints.contains(name, Qt::CaseInsensitive))
        return false;
    // Only listed entry points are counted. With FailFromCall=2 and FailCalls=2, calls 1 and 4
    // succeed while calls 2 and 3 fail; with FailCalls=0, every call from the second on fails.
    const int call = ++m_listedCalls[name];
    if (call < m_settings.failFromCall)
        return false;
    return m_settings.failCalls <= 0 || call < m_settings.failFromCall + m_settings.failCalls;
}

bool DriverState::refuses(const char* entryPoint)
{
    loadSettingsOnce();
    // Because of the short circuit, calls made before InitializeDriver succeeds never advance a
    // failure counter.
    return !m_driverReady || configuredToFail(entryPoint);
}

int32_t DriverState::finish(const char* entryPoint, const QString& arguments, int32_t result)
{
    m_log.write(QLatin1String(entryPoint) + arguments + logArgument("result", result));
    return result;
}

int32_t DriverState::initializeDriver()
{
    loadSettingsOnce();
    // Cannot use refuses, which would reject the call for not being ready yet. A configured
    // failure leaves m_driverReady as it was, so a driver that was already ready stays ready.
    if (configuredToFail("InitializeDriver"))
        return finish("InitializeDriver", {}, 0);
    m_driverReady = true;
    return finish("InitializeDriver", {}, 1);
}

int32_t DriverState::initializeScanner()
{
    return finish("InitializeScanner", {}, refuses("InitializeScanner") ? 0 : 1);
}

int32_t DriverState::getScannerAbility(uint8_t* record)
{
    if (refuses("GetScannerAbility") || record == nullptr)
        return finish("GetScannerAbility", {}, 0);

    // This record carries the model name, NUL-terminated.
    scanner::ScannerAbilityRecord ability;
    // Latin-1 bytes, cut to size - 1 to leave room for the terminating NUL.
    const QByteArray model = m_settings.model.toLatin1().left(scanner::ScannerAbilityRecord::size - 1);
    for (qsizetype index = 0; index < model.size(); ++index)
        ability.setByte(static_cast<std::size_t>(index), static_cast<uint8_t>(model.at(index)));
    // The caller's buffer must hold the whole record, ability.size bytes.
    std::memcpy(record, ability.data(), ability.size);
    return finish("GetScannerAbility", {}, 1);
}

int32_t DriverState::getScannerAbilityEx(uint8_t* record)
{
    if (refuses("GetScannerAbilityEx") || record == nullptr)
        return finish("GetScannerAbilityEx", {}, 0);

    scanner::ScannerAbilityExRecord ability;
    ability.setMaxWidth(m_settings.maxWidth);
    ability.setModeFlags(m_settings.modeFlags);
    ability.setSourceFlags(m_settings.sourceFlags);
    ability.setPixelAlign(m_settings.pixelAlign);
    std::memcpy(record, ability.data(), ability.size);
    return finish("GetScannerAbilityEx", {}, 1);
}

int32_t DriverState::getADFStatus(uint8_t* paper)
{
    if (refuses("GetADFStatus") || paper == nullptr)
        return finish("GetADFStatus", {}, 0);
    *paper = m_feederPaper.next();
    return finish("GetADFStatus", logArgument("paper", *paper), 1);
}

int32_t DriverState::getADFStatusEx(uint8_t* paper, uint8_t* feederStatus)
{
    if (refuses("GetADFStatusEx") || paper == nullptr)
        return finish("GetADFStatusEx", {}, 0);
    *paper = m_feederPaper.next();
    // The feeder status pointer is optional and always gets 0.
    if (feederStatus != nullptr)
        *feederStatus = 0;
    return finish("GetADFStatusEx", logArgument("paper", *paper), 1);
}

int32_t DriverState::setScanParameter(const uint8_t* record)
{
    // Checked before refuses, so a null record neither loads settings nor counts as a
    // SetScanParameter call.
    if (record == nullptr)
        return finish("SetScanParameter", logArgument("record", QStringLiteral("null")), 0);

    scanner::ScanParameterRecord parameters;
    std::memcpy(parameters.data(), record, parameters.size);
    const QString arguments = logBytes("record", record, parameters.size);
    if (refuses("SetScanParameter"))
        return finish("SetScanParameter", arguments, 0);

    // This scanner only delivers 24-bit colour, a page needs an area, and its
    // optics have a range of resolutions.
    if (parameters.bitsPerPixel() != 24 || parameters.pixelsPerLine() == 0 || parameters.lines() == 0)
        return finish("SetScanParameter", arguments, 0);
    // Both axes must lie in the inclusive range; with the defaults of 50 to 1200, 600 passes and
    // 2400 fails.
    if (!acceptsResolution(parameters.xResolution()) || !acceptsResolution(parameters.yResolution()))
        return finish("SetScanParameter", arguments, 0);
    // A rejected record leaves the last accepted one in place, and StartScan uses that one.
    m_parameters = parameters;
    return finish("SetScanParameter", arguments, 1);
}

int32_t DriverState::setGammaTable(const uint8_t* table, int32_t channel, int32_t length)
{
    // A negative length logs no table bytes instead of converting to a huge size.
    const auto byteCount = static_cast<std::size_t>(std::max(length, 0));
    const QString arguments = logArgument("channel", channel) + logArgument("length", length)
                              + logBytes("table", table, byteCount);
    if (refuses("SetGammaTable") || table == nullptr)
        return finish("SetGammaTable", arguments, 0);

    // Channels 1 to 3 are red, green and blue; each maps all 256 levels.
    if (channel < 1 || channel > 3 || length != 256)
        return finish("SetGammaTable", arguments, 0);
    // Channels 1 to 3 become indices 0 to 2. The change reaches the next StartScan, not a scan
    // already running.
    std::memcpy(m_gammaTables[static_cast<std::size_t>(channel - 1)].data(), table, 256);
    return finish("SetGammaTable", arguments, 1);
}

bool DriverState::acceptsResolution(int resolution) const
{
    return resolution >= m_settings.minimumResolution && resolution <= m_settings.maximumResolution;
}

int32_t DriverState::startScan()
{
    if (refuses("StartScan") || !m_parameters)
        return finish("StartScan", {}, 0);

    const int width = m_parameters->pixelsPerLine();
    const int height = m_parameters->lines();
    // The page is made at the size the accepted parameters ask for, either as the chart or from
    // the picture file.
    std::optional<ScanPage> page;
    if (m_settings.pagePath.isEmpty())
        page = ScanPage::testChart(width, height);
    else
        page = ScanPage::picture(m_settings.pagePath, width, height);
    // A failure here, or with the profile below, leaves the page and read position of an earlier
    // StartScan untouched.
    if (!page)
        return finish("StartScan", logArgument("page", QStringLiteral("unreadable")), 0);
    // Made at the first scan of a session and kept, as a driver sets up its
    // colour handling once: a table profile's transform takes a while.
    if (!m_settings.profilePath.isEmpty() && !m_sensor) {
        // A profile that fails to open leaves m_sensor empty, so the next StartScan tries again.
        m_sensor = SensorProfile::open(m_settings.profilePath);
        if (!m_sensor)
            return finish("StartScan", logArgument("profile", QStringLiteral("unusable")), 0);
    }

    // Tables sent while the scan runs count from the next scan on.
    m_scanGammaTables = m_gammaTables;
    m_page = std::move(page);
    m_line.assign(m_page->bytesPerLine(), 0);
    m_lineDrawn = -1;
    m_readPosition = 0;
    return finish("StartScan", {}, 1);
}

void DriverState::drawLine(int line)
{
    // Reads that stay within one line draw it only once.
    if (line == m_lineDrawn)
        return;
    m_page->drawLine(line, m_line.data());
    // The sensor sees the page first; the gamma tables work on what it saw.
    if (m_sensor)
        m_sensor->convert(m_line.data(), m_page->width());
    // Bytes take their table by index % 3, red, green and blue in turn: byte 4 of a line is green
    // and goes through table 1.
    for (std::size_t index = 0; index < m_line.size(); ++index)
        m_line[index] = m_scanGammaTables[index % 3][m_line[index]];
    m_lineDrawn = line;
}

int32_t DriverState::readPage(const char* entryPoint, uint8_t* destination, uint32_t byteCount)
{
    loadSettingsOnce();
    // Uses loadSettingsOnce rather than refuses, so failures are counted under ReadScan and
    // ReadScanEx separately, and only from FailAtLine on.
    if (!m_driverReady || !m_page || destination == nullptr)
        return finish(entryPoint, logArgument("bytes", byteCount), 0);

    const std::size_t bytesPerLine = m_page->bytesPerLine();
    const auto line = static_cast<qint64>(m_readPosition / bytesPerLine);
    const QString arguments = logArgument("line", line) + logArgument("bytes", byteCount);
    if (line >= m_settings.failAtLine && configuredToFail(entryPoint))
        return finish(entryPoint, arguments, 0);
    if (m_settings.readDelay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(m_settings.readDelay));

    // The page is one stream of bytes; a request past its end gets nothing.
    if (byteCount > m_page->byteCount() - m_readPosition)
        return finish(entryPoint, arguments, 0);
    for (std::size_t left = byteCount; left > 0;) {
        drawLine(static_cast<int>(m_readPosition / bytesPerLine));
        const std::size_t offset = m_readPosition % bytesPerLine;
        const std::size_t count = std::min(left, bytesPerLine - offset);
        destination = std::copy_n(m_line.data() + offset, count, destination);
        m_readPosition += count;
        left -= count;
    }
    return finish(entryPoint, arguments, 1);
}

int32_t DriverState::readScan(uint8_t* destination, uint32_t byteCount)
{
    return readPage("ReadScan", destination, byteCount);
}

int32_t DriverState::readScanEx(uint8_t* destination, uint32_t byteCount, uint32_t* bytesWritten)
{
    const int32_t result = readPage("ReadScanEx", destination, byteCount);
    if (bytesWritten != nullptr)
        *bytesWritten = result != 0 ? byteCount : 0;
    return result;
}

int32_t DriverState::stopScan()
{
    // Only the page goes; the accepted parameters stay, so StartScan can follow again without
    // SetScanParameter.
    if (refuses("StopScan") || !m_page)
        return finish("StopScan", {}, 0);
    m_page.reset();
    m_lineDrawn = -1;
    return finish("StopScan", {}, 1);
}

int32_t DriverState::terminateDriver()
{
    loadSettingsOnce();
    if (configuredToFail("TerminateDriver"))
        return finish("TerminateDriver", {}, 0);

    // Logged before the log is closed, so the success is recorded.
    finish("TerminateDriver", {}, 1);
    // The next session starts from the settings file again.
    resetSession();
    m_log.close();
    // With this flag cleared, the next call that loads settings reads the file again, reopens the
    // log and restarts the counters and sequences.
    m_settingsLoaded = false;
    return 1;
}

int32_t DriverState::getScannerStatusProc(uint8_t* status)
{
    if (refuses("GetScannerStatusProc") || status == nullptr)
        return finish("GetScannerStatusProc", {}, 0);
    *status = m_settings.statusErrorCode != 0 ? 1 : 0;
    return finish("GetScannerStatusProc", logArgument("status", *status), 1);
}

int32_t DriverState::getScannerStatusEx(uint8_t* address, uint8_t* type, uint8_t* scanMode,
                                        int32_t* errorCode)
{
    if (refuses("GetScannerStatusEx"))
        return finish("GetScannerStatusEx", {}, 0);
    // Every output pointer is optional; a null one is skipped.
    if (address != nullptr)
        *address = m_settings.statusAddress;
    if (type != nullptr)
        *type = m_settings.statusType;
    if (scanMode != nullptr)
        *scanMode = m_settings.statusScanMode;
    if (errorCode != nullptr)
        *errorCode = m_settings.statusErrorCode;
    return finish("GetScannerStatusEx", {}, 1);
}

int32_t DriverState::startScanJob()
{
    return finish("StartScanJob", {}, refuses("StartScanJob") ? 0 : 1);
}

int32_t DriverState::endScanJob()
{
    return finish("EndScanJob", {}, refuses("EndScanJob") ? 0 : 1);
}

int32_t DriverState::selectDevice(int32_t deviceIndex)
{
    // There is only the one scanner.
    const bool accepted = !refuses("SelectDevice") && deviceIndex == 0;
    return finish("SelectDevice", logArgument("device", deviceIndex), accepted ? 1 : 0);
}

int32_t DriverState::getLightStatus(uint8_t* status)
{
    if (refuses("GetLightStatus") || status == nullptr)
        return finish("GetLightStatus", {}, 0);
    *status = m_lampStatus.next();
    return finish("GetLightStatus", logArgument("status", *status), 1);
}

int32_t DriverState::lampOn()
{
    return finish("LampOn", {}, refuses("LampOn") ? 0 : 1);
}

int32_t DriverState::generalOperation(int32_t operation, int32_t request, int32_t parameter,
                                      int32_t option, uint8_t* data)
{
    QString arguments = logArgument("operation", operation) + logArgument("request", request)
                        + logArgument("parameter", parameter) + logArgument("option", option);
    if (refuses("GeneralOperation"))
        return finish("GeneralOperation", arguments, 0);
    // The data byte is written and logged only when a pointer is given.
    if (data != nullptr) {
        *data = m_settings.operationFlag;
        arguments += logArgument("data", *data);
    }
    return finish("GeneralOperation", arguments, 1);
}

} // namespace tintovar::sample_driver
