#pragma once

#include "scanner/DriverLink.h"
#include "scanner/DriverRecords.h"
#include "scanner/PreviewScan.h"

#include <stop_token>

namespace tintovar::colour {
class ColourLink;
}

namespace tintovar::scanner {

// One running scan, from the lamp check to the last line read: the driver
// calls of that scan, the page buffer they fill and the request to stop. The
// main dialog's preview and the command-line scanner both scan through one.
// Nothing here shows anything; the owner shows the notices and messages.
//
// A stop may be requested at any time and from any thread. The scan then ends
// at the next point where the driver can be left cleanly: at once in the lamp
// wait, after the current line in a read (with StopScan), and the scan job is
// always ended with EndScanJob once it was started.
class ScanSession {
public:
    ScanSession(const DriverLink& driver, const colour::ColourLink& colour);
    // Ends the scan job when it is still open.
    ~ScanSession();

    ScanSession(const ScanSession&) = delete;
    ScanSession& operator=(const ScanSession&) = delete;

    // How the lamp wait passes the time; by default the thread sleeps, waking
    // early for a stop. The dialog keeps its windows painting instead.
    void setWait(ScanWait wait);
    // Told of every line as it arrives, before the next one is read.
    void setLineRead(LineRead lineRead);

    void requestStop();
    bool stopRequested() const;
    std::stop_token stopToken() const;

    // Asks the lamp and switches it on when it is off.
    LampCheck checkLamp();
    // After NeedsWarmUp: waits until the lamp is ready.
    LampWait waitForLamp();

    SourceChoice chooseSource();

    // A zeroed page buffer for pages of `geometry`; false when the memory
    // cannot be had.
    bool allocatePage(const ImageGeometry& geometry);

    // Reads one page into the page buffer, as `record` asks. The first page
    // starts the scan job; a feeder scan reads one page a call.
    ScanResult readPage(ScanParameterRecord& record);

    // EndScanJob, once, when the job was started.
    void endJob();

    const ImageGeometry& geometry() const { return m_geometry; }
    PageBuffer& page() { return m_page; }
    // Hands the page buffer over; the session holds none afterwards.
    PageBuffer takePage();

private:
    const DriverLink& m_driver;
    const colour::ColourLink& m_colour;
    std::stop_source m_stop;
    ScanWait m_wait;
    LineRead m_lineRead;
    ImageGeometry m_geometry{};
    PageBuffer m_page;
    bool m_jobStarted = false;
};

} // namespace tintovar::scanner
