// The sample colour-matching library: converts scanner RGB to sRGB through the
// scanner's ICC profile with Little CMS.
//
// What the calls mean here:
// - QZ_Icc_SetProfile opens the profile, which must be an RGB profile usable
//   as a source, and builds one transform from it to sRGB with the given
//   intent (0 perceptual, 1 relative colorimetric, 2 saturation, 3 absolute
//   colorimetric). The colour-space code names the output space. Only sRGB is
//   built in, so code 10 (sRGB) and every other code from 0 to 40 all give
//   sRGB; a code outside 0..40, an intent outside 0..3, or a profile that
//   cannot be opened or used gives 0xFFFF. The two unnamed numbers are ignored.
// - QZ_Icc_Convert2 converts rows with that transform; input may equal output.
//   Without a transform it leaves the pixels as they are.
// - QZ_Icc_SetIntent rebuilds the transform with another intent.
// - QZ_Icc_Initial, QZ_Icc_Adjust, QZ_Icc_SetProfile_2nd and
//   QZ_Icc_SetProfile_3rd are accepted and have no effect on the conversion:
//   this library keeps one profile and applies no tone adjustment of its own.
// - QZ_Icc_Concurrent answers 1: QZ_Icc_Convert2 may be called from several
//   threads at once. A conversion only reads the library's state, and the
//   transform is made without Little CMS's one-pixel cache, the one part of
//   a transform that a conversion would otherwise write.
//
// Failures on request: section "[Fail]" of "hueset-sample.conf" makes entry
// points fail as a broken library would, returning 0xFFFF without doing
// anything else. "EntryPoints" lists them, comma-separated; "FromCall" is the
// first failing call of each, counted from 1 (default 1); "Calls" is how many
// calls fail from there on (default 0: all of them).
//
// Call log: when "hueset-sample.conf" lies beside this library and names a
// file under key "LogFile" of section "[Log]", every call appends one line to
// that file: the entry point's name, then tab-separated key=value fields.
// Tabs, line ends and backslashes inside a path are written as \t, \n, \r, \\.
//
// Every call but QZ_Icc_Convert2 comes from one thread, never during a
// conversion, so the state below needs no lock.

#define QZ_ICC_API __attribute__((visibility("default")))
#include "colour/ColourLibraryApi.h"
#include "LittleCmsHandles.h"


#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <vector>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace {

constexpr int32_t kSucceeded = 0;
constexpr int32_t kFailed = QZ_ICC_SET_PROFILE_FAILED;
constexpr int32_t kHighestIntent = 3;
constexpr int32_t kHighestColourSpace = 40;
// Keeps a log line readable when a caller passes a wild length.
constexpr int32_t kLongestLoggedTable = 65536;

using tintovar::lcms::Profile;
using tintovar::lcms::Transform;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string_view trimmed(std::string_view text)
{
    const auto isSpace = [](char character) { return std::isspace(static_cast<unsigned char>(character)) != 0; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

bool equalIgnoringCase(std::string_view left, std::string_view right)
{
    return std::equal(left.begin(), left.end(), right.begin(), right.end(), [](char first, char second) {
        return std::tolower(static_cast<unsigned char>(first)) == std::tolower(static_cast<unsigned char>(second));
    });
}

// The value of `key` in `section` of a profile (INI) file; empty when absent.
std::string readProfileValue(const std::string& path, std::string_view section, std::string_view key)
{
    std::ifstream file(path);
    std::string line;
    bool inSection = false;
    while (std::getline(file, line)) {
        const std::string_view text = trimmed(line);
        if (text.empty() || text.front() == ';')
            continue;
        if (text.front() == '[') {
            const auto close = text.find(']');
            inSection = close != std::string_view::npos && equalIgnoringCase(trimmed(text.substr(1, close - 1)), section);
            continue;
        }
        const auto equals = text.find('=');
        if (!inSection || equals == std::string_view::npos || !equalIgnoringCase(trimmed(text.substr(0, equals)), key))
            continue;
        std::string_view value = trimmed(text.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        return std::string(value);
    }
    return {};
}

// The folder this library was loaded from, ending in "/".
std::string folderOf(const void* addressInLibrary)
{
    Dl_info info{};
    if (dladdr(addressInLibrary, &info) == 0 || info.dli_fname == nullptr)
        return "./";
    const std::string_view path = info.dli_fname;
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string("./") : std::string(path.substr(0, slash + 1));
}

std::string escaped(std::string_view text)
{
    std::string result;
    for (const char character : text) {
        switch (character) {
        case '\\': result += "\\\\"; break;
        case '\t': result += "\\t"; break;
        case '\n': result += "\\n"; break;
        case '\r': result += "\\r"; break;
        default: result += character;
        }
    }
    return result;
}

std::string hex(const uint8_t* bytes, int32_t length)
{
    if (bytes == nullptr)
        return "null";
    static constexpr char digits[] = "0123456789abcdef";
    std::string result;
    for (int32_t index = 0; index < length; ++index) {
        result += digits[bytes[index] >> 4];
        result += digits[bytes[index] & 0x0f];
    }
    return result;
}

// Shortest text that reads back as the same double.
std::string real(double value)
{
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

class CallLog {
public:
    explicit CallLog(const std::string& libraryFolder)
    {
        std::string path = readProfileValue(libraryFolder + "hueset-sample.conf", "Log", "LogFile");
        if (!path.empty() && path.front() != '/')
            path.insert(0, libraryFolder);
        m_path = std::move(path);
    }

    // Opened and closed per call, so each line is on disk before the call
    // returns. A line leaves the stream's buffer in one write to a file opened
    // for appending, so the lines of conversions running at once never mix.
    void write(std::string_view entryPoint, const std::string& fields) const
    {
        if (m_path.empty())
            return;
        const File file(std::fopen(m_path.c_str(), "a"));
        if (!file)
            return;
        std::fprintf(file.get(), "%.*s%s\n", static_cast<int>(entryPoint.size()), entryPoint.data(), fields.c_str());
    }

private:
    std::string m_path;
};

Transform buildTransform(const std::string& profilePath, int32_t intent)
{
    const Profile input(cmsOpenProfileFromFile(profilePath.c_str(), "r"));
    if (!input || cmsGetColorSpace(input.get()) != cmsSigRgbData)
        return {};
    const Profile output(cmsCreate_sRGBProfile());
    if (!output)
        return {};
    return Transform(cmsCreateTransform(input.get(), TYPE_RGB_8, output.get(), TYPE_RGB_8,
                                        static_cast<cmsUInt32Number>(intent), cmsFLAGS_NOCACHE));
}

bool isValidIntent(int32_t intent)
{
    return intent >= 0 && intent <= kHighestIntent;
}

// Which calls "[Fail]" makes fail. Conversions may run on several threads at
// once, so the call counts are kept under a lock.
class FailureSettings {
public:
    explicit FailureSettings(const std::string& libraryFolder)
    {
        const std::string settings = libraryFolder + "hueset-sample.conf";
        const std::string list = readProfileValue(settings, "Fail", "EntryPoints");
        std::string_view names = list;
        while (!names.empty()) {
            const auto comma = names.find(',');
            const std::string_view name = trimmed(names.substr(0, comma));
            if (!name.empty())
                m_entryPoints.emplace_back(name);
            names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
        }
        m_fromCall = number(readProfileValue(settings, "Fail", "FromCall"), 1);
        m_calls = number(readProfileValue(settings, "Fail", "Calls"), 0);
    }

    // Counts a call of `entryPoint`; true when this call is to fail.
    bool failsNow(std::string_view entryPoint)
    {
        if (std::find(m_entryPoints.begin(), m_entryPoints.end(), entryPoint) == m_entryPoints.end())
            return false;
        const std::lock_guard lock(m_mutex);
        const int call = ++m_callCounts[std::string(entryPoint)];
        return call >= m_fromCall && (m_calls <= 0 || call < m_fromCall + m_calls);
    }

private:
    static int number(const std::string& text, int defaultValue)
    {
        int value = defaultValue;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    }

    std::vector<std::string> m_entryPoints;
    int m_fromCall = 1;
    int m_calls = 0;
    std::mutex m_mutex;
    std::map<std::string, int> m_callCounts;
};

class HuesetState {
public:
    HuesetState()
        : m_log(folderOf(this))
        , m_failures(folderOf(this))
    {
    }

    // When the settings make this call of `entryPoint` fail: logs it and
    // gives the failure result, and the caller does nothing else.
    std::optional<int32_t> refusal(const char* entryPoint)
    {
        if (!m_failures.failsNow(entryPoint))
            return std::nullopt;
        m_log.write(entryPoint, "	result=" + std::to_string(kFailed));
        return kFailed;
    }

    int32_t setProfile(const char* profilePath, int32_t first, int32_t intent, int32_t second, int32_t colourSpace)
    {
        const int32_t result = applyProfile(profilePath, intent, colourSpace);
        logProfileCall(QZ_ICC_SET_PROFILE_NAME, profilePath, first, intent, second, colourSpace, result);
        return result;
    }

    int32_t acceptOtherProfile(const char* entryPoint, const char* profilePath, int32_t first, int32_t intent,
                               int32_t second, int32_t colourSpace)
    {
        logProfileCall(entryPoint, profilePath, first, intent, second, colourSpace, kSucceeded);
        return kSucceeded;
    }

    int32_t setIntent(int32_t intent)
    {
        int32_t result = kFailed;
        if (isValidIntent(intent) && !m_profilePath.empty()) {
            Transform transform = buildTransform(m_profilePath, intent);
            if (transform) {
                m_transform = std::move(transform);
                result = kSucceeded;
            }
        }
        m_log.write(QZ_ICC_SET_INTENT_NAME,
                    "\tintent=" + std::to_string(intent) + "\tresult=" + std::to_string(result));
        return result;
    }

    int32_t convert(uint8_t* input, uint8_t* output, int32_t pixels)
    {
        m_log.write(QZ_ICC_CONVERT2_NAME, "\tpixels=" + std::to_string(pixels) +
                                              "\tinPlace=" + std::to_string(input == output ? 1 : 0));
        if (input == nullptr || output == nullptr || pixels <= 0)
            return kFailed;
        if (!m_transform) {
            if (input != output)
                std::memmove(output, input, static_cast<size_t>(pixels) * 3);
            return kFailed;
        }
        cmsDoTransform(m_transform.get(), input, output, static_cast<cmsUInt32Number>(pixels));
        return kSucceeded;
    }

    int32_t concurrent() const
    {
        m_log.write(QZ_ICC_CONCURRENT_NAME, "\tresult=1");
        return 1;
    }

    int32_t initial(uint32_t value)
    {
        m_log.write(QZ_ICC_INITIAL_NAME, "\tvalue=" + std::to_string(value));
        return kSucceeded;
    }

    int32_t adjust(double first, double second, double third, const uint8_t* red, const uint8_t* green,
                   const uint8_t* blue, int32_t length)
    {
        const int32_t loggedLength = std::clamp(length, 0, kLongestLoggedTable);
        const bool samePointers = red == green && green == blue;
        m_log.write(QZ_ICC_ADJUST_NAME, "\treals=" + real(first) + "," + real(second) + "," + real(third) +
                                            "\tlength=" + std::to_string(length) +
                                            "\tsamePointers=" + std::to_string(samePointers ? 1 : 0) +
                                            "\tred=" + hex(red, loggedLength) + "\tgreen=" + hex(green, loggedLength) +
                                            "\tblue=" + hex(blue, loggedLength));
        return kSucceeded;
    }

private:
    int32_t applyProfile(const char* profilePath, int32_t intent, int32_t colourSpace)
    {
        m_transform.reset();
        m_profilePath.clear();
        if (profilePath == nullptr || !isValidIntent(intent) || colourSpace < 0 || colourSpace > kHighestColourSpace)
            return kFailed;
        m_transform = buildTransform(profilePath, intent);
        if (!m_transform)
            return kFailed;
        m_profilePath = profilePath;
        return kSucceeded;
    }

    void logProfileCall(const char* entryPoint, const char* profilePath, int32_t first, int32_t intent,
                        int32_t second, int32_t colourSpace, int32_t result) const
    {
        m_log.write(entryPoint, "\tpath=" + (profilePath ? escaped(profilePath) : std::string("null")) +
                                    "\tunnamed=" + std::to_string(first) + "," + std::to_string(second) +
                                    "\tintent=" + std::to_string(intent) +
                                    "\tcolourSpace=" + std::to_string(colourSpace) +
                                    "\tresult=" + std::to_string(result));
    }

    CallLog m_log;
    FailureSettings m_failures;
    std::string m_profilePath;
    Transform m_transform;
};

// The one state object the C entry points share; destroyed when the library
// is unloaded, which frees the transform with it.
HuesetState& state()
{
    static HuesetState instance;
    return instance;
}

} // namespace

extern "C" {

int32_t QZ_Icc_SetProfile(const char* profilePath, int32_t first, int32_t intent, int32_t second,
                          int32_t colourSpace)
{
    if (const std::optional<int32_t> refused = state().refusal(QZ_ICC_SET_PROFILE_NAME))
        return *refused;
    return state().setProfile(profilePath, first, intent, second, colourSpace);
}

int32_t QZ_Icc_SetProfile_2nd(const char* profilePath, int32_t first, int32_t intent, int32_t second,
                              int32_t colourSpace)
{
    if (const std::optional<int32_t> refused = state().refusal(QZ_ICC_SET_PROFILE_2ND_NAME))
        return *refused;
    return state().acceptOtherProfile(QZ_ICC_SET_PROFILE_2ND_NAME, profilePath, first, intent, second, colourSpace);
}

int32_t QZ_Icc_SetProfile_3rd(const char* profilePath, int32_t first, int32_t intent, int32_t second,
                              int32_t colourSpace)
{
    if (const std::optional<int32_t> refused = state().refusal(QZ_ICC_SET_PROFILE_3RD_NAME))
        return *refused;
    return state().acceptOtherProfile(QZ_ICC_SET_PROFILE_3RD_NAME, profilePath, first, intent, second, colourSpace);
}

int32_t QZ_Icc_Convert2(uint8_t* input, uint8_t* output, int32_t pixels)
{
    if (const std::optional<int32_t> refused = state().refusal(QZ_ICC_CONVERT2_NAME))
        return *refused;
    return state().convert(input, output, pixels);
}

int32_t QZ_Icc_Initial(uint32_t value)
{
    if (const std::optional<int32_t> refused = state().refusal(QZ_ICC_INITIAL_NAME))
        return *refused;
    return state().initial(value);
}

int32_t QZ_Icc_Adjust(double first, double second, double third, uint8_t* red, uint8_t* green, uint8_t* blue,
                      int32_t length)
{
    if (const std::optional<int32_t> refused = state().refusal(QZ_ICC_ADJUST_NAME))
        return *refused;
    return state().adjust(first, second, third, red, green, blue, length);
}

int32_t QZ_Icc_SetIntent(int32_t intent)
{
    if (const std::optional<int32_t> refused = state().refusal(QZ_ICC_SET_INTENT_NAME))
        return *refused;
    return state().setIntent(intent);
}

int32_t QZ_Icc_Concurrent(void)
{
    return state().concurrent();
}

} // extern "C"
