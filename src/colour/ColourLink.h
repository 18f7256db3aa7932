#pragma once

#include "colour/ColourLibraryApi.h"
#include "imaging/ImageRoutines.h"
#include "platform/SharedLibrary.h"
#include "platform/VectorState.h"

#include <QString>

#include <cstdint>
#include <utility>

namespace tintovar::colour {

// Null where the library lacks the export. The set-up needs only the first
// three; QZ_Icc_Concurrent is an addition that older libraries lack.
struct ColourEntryPoints {
    PFN_QZ_Icc_SetProfile m_pfnQZ_Icc_SetProfile = nullptr;
    PFN_QZ_Icc_SetProfile_2nd m_pfnQZ_Icc_SetProfile_2nd = nullptr;
    PFN_QZ_Icc_SetProfile_3rd m_pfnQZ_Icc_SetProfile_3rd = nullptr;
    PFN_QZ_Icc_Convert2 m_pfnQZ_Icc_Convert2 = nullptr;
    PFN_QZ_Icc_Initial m_pfnQZ_Icc_Initial = nullptr;
    PFN_QZ_Icc_Adjust m_pfnQZ_Icc_Adjust = nullptr;
    PFN_QZ_Icc_SetIntent m_pfnQZ_Icc_SetIntent = nullptr;
    PFN_QZ_Icc_Concurrent m_pfnQZ_Icc_Concurrent = nullptr;
};

// Why the last set-up failed. The user sees one message for all of them; the
// distinction is for diagnostics.
enum class ColourSetupFailure {
    None,
    LibraryNotLoadable,       // "Hueset.dll" missing or refused by the loader
    SetProfileExportMissing,  // QZ_Icc_SetProfile, _2nd or _3rd not exported
    PresetFileMissing,        // no "hueset.qzc" in the scanner folder
    ProfileRejected,          // QZ_Icc_SetProfile returned 0xFFFF
};

// The scanner's colour-matching library and the profile set in it. The
// library stays loaded, also after a failed set-up, until unload() or the
// object goes away.
class ColourLink {
public:
    // scannerFolder ends in "/"; colourFolder is the system colour folder
    // (any spelling of "spool/drivers/color" that exists is found).
    // Returns false on any of the failures ColourSetupFailure names.
    bool LoadColorLibrary(const QString& productName, const QString& scannerFolder,
                          const QString& colourFolder);
    void unload();

    bool isLoaded() const { return m_library.isLoaded(); }
    const ColourEntryPoints& entryPoints() const { return m_entryPoints; }

    ColourSetupFailure failure() const { return m_failure; }
    // What failed, with paths and the loader's text; empty after success.
    const QString& failureText() const { return m_failureText; }

    // The calls a scan makes. Each returns false, and does nothing, when the
    // library lacks the entry point; the library's own result is not looked at.
    bool adjust(double first, double second, double third, std::uint8_t* red, std::uint8_t* green,
                std::uint8_t* blue, std::int32_t length) const;
    bool initial(std::uint32_t value) const;
    // Converts `pixels` RGB pixels of `row` in place.
    bool convertRow(std::uint8_t* row, int pixels) const;
    // Whether convertRow may be called from several threads at once: only
    // when the library exports QZ_Icc_Concurrent and it answers non-zero. A
    // library that does not say so is assumed to keep state between calls.
    bool allowsConcurrentConversion() const;

private:
    // Every call into the library goes through here: its code is built for
    // the x86-64 baseline and would wait on Qt's 256-bit register state.
    template <typename Function, typename... Arguments>
    static auto callLibrary(Function function, Arguments&&... arguments)
    {
        platform::clearUpperVectorHalves();
        return function(std::forward<Arguments>(arguments)...);
    }

    bool fail(ColourSetupFailure failure, QString text);

    platform::SharedLibrary m_library;
    ColourEntryPoints m_entryPoints;
    ColourSetupFailure m_failure = ColourSetupFailure::None;
    QString m_failureText;
};

// The library's conversion as the page routines call it, and how they may
// call it. An empty convertRow leaves the page as scanned.
struct PageConversion {
    imaging::RowConversion convertRow;
    imaging::ConversionThreads threads = imaging::ConversionThreads::One;
};

// The conversion of `colour`, which must outlive it; empty when the library
// has no QZ_Icc_Convert2. It asks the library about threads, so it is made
// when a page is to be converted.
PageConversion pageConversion(const ColourLink& colour);

// The settings the set-up keeps from "hueset.ini": intents 0..3 stay, anything
// else is 0; colour spaces 0..40 stay, anything else is 10.
int normalisedIntent(int intent);
int normalisedColourSpace(int colourSpace);

} // namespace tintovar::colour
