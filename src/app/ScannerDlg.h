#pragma once

#include "colour/ColourLink.h"
#include "imaging/DibImage.h"
#include "imaging/ToneTable.h"
#include "platform/Folders.h"
#include "platform/MessageService.h"
#include "presets/CustomHuesetList.h"
#include "scanner/Discovery.h"
#include "scanner/DriverLink.h"
#include "scanner/DriverRecords.h"
#include "presets/PresetFile.h"
#include "scanner/PreviewScan.h"
#include "scanner/ScanSession.h"

#include <QDialog>
#include <QIcon>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSlider;

namespace tintovar::imaging {
class PreviewFrame;
}

namespace tintovar::app {

// The main dialog. It owns the run's state: the scanner chosen at start, its
// driver and colour-matching libraries, the controls and the settings paths.
// OnInitDialog() runs before the dialog is first shown; when it returns false
// the program ends without showing it.
class CScannerDlg : public QDialog {
    Q_OBJECT

public:
    CScannerDlg(platform::Folders folders, platform::MessageService& messages,
                QWidget* parent = nullptr);
    ~CScannerDlg() override;

    bool OnInitDialog();

    // Cancel, the Escape key and the close box all end up here.
    void reject() override;

    // How the scan waits one second for the lamp; tests replace it so they
    // need not wait.
    void setLampWait(std::function<void()> waitOneSecond);
    // How long a scan runs before its progress notice shows.
    void setScanProgressDelay(int milliseconds);
    bool isScanning() const;

    // The pictures as they stand, for tests and benchmarks.
    const imaging::DibImage& originalImage() const { return m_hBmpOriginal; }
    const imaging::DibImage& sourceImage() const;
    const imaging::DibImage& adjustedImage() const { return m_hBmpAdjusted; }
    const imaging::DibImage& presetImage() const { return m_hBmpPreset; }

    // The dialog's own operations, in the order a subclass meets them.
    virtual void BuildToneTable(imaging::ToneTable& table, int brightness, int contrast,
                                int highlight, int shadow, float gamma);
    virtual void PrepareScanParameters();
    virtual void ComputeScanArea();
    virtual void ReportScannerStatus();
    virtual void CopyScanGeometry(const scanner::ScanParameterRecord& record);
    virtual int ScaleValue(int value, int multiplier, int divisor);
    virtual void ImageProcess(std::uint8_t* pixels, int width, int height);
    virtual void ImageFlip(std::uint8_t* pixels, int width, int height);
    virtual void LoadButtonCaptions();

private:
    void OnBnClickedCancel();
    void OnDestroy();

    // Scanning.
    void OnScan();
    void scanPage(scanner::ScanSession& session);
    bool warmUpLamp(scanner::ScanSession& session);
    void waitPainting(std::chrono::milliseconds duration, std::stop_token stop);
    scanner::ScanResult readPage(scanner::ScanSession& session);
    bool chooseSource(scanner::ScanSession& session);
    void releaseImages();
    void applyValuesAfterScan();
    void enableControlsAfterScan();
    void showMessage(const QString& text, platform::MessageIcon icon);

    // The pictures.
    void BuildOriginalImage(const std::uint8_t* scanBuffer);
    void BuildSourceImage(const std::uint8_t* scanBuffer);
    void RebuildAdjustedImage(int brightness, int contrast, int gamma, int highlight, int shadow);
    void rebuildFromSliders();
    void rebuildPendingAdjustment();

    // Every rule of one user action may ask for the right picture again;
    // while a batch is open the requests are only noted, and the last one is
    // carried out when the outermost batch closes. Nothing outside the action
    // can tell the difference, but the picture is built once.
    class RebuildBatch {
    public:
        explicit RebuildBatch(CScannerDlg& dialog);
        ~RebuildBatch();
        RebuildBatch(const RebuildBatch&) = delete;
        RebuildBatch& operator=(const RebuildBatch&) = delete;

    private:
        CScannerDlg& m_dialog;
    };
    struct AdjustmentPositions {
        int brightness, contrast, gamma, highlight, shadow;
    };

    // Presets.
    void OnBnClickedAdd();
    void OnBnClickedDelete();
    void OnCbnSelchangePreset();
    bool openPresetFileForWriting(presets::PresetFile& presetFile);
    void showFileProblem(const QString& text);
    void setPresetEntries(const QStringList& entries);
    void showPresetCount(int presetCount);
    QStringList presetEntries() const;

    // The adjustment controls.
    void SetAdjustmentValues(int brightness, int contrast, int highlight, int shadow, int gamma);
    void OnHScroll();
    void OnBnClickedReset();
    void OnGammaFocusLost();
    void OnBnClickedApplyIcc();
    enum class Box { Brightness, Contrast, Highlight, Shadow, Gamma };
    static constexpr Box allBoxes[] = {Box::Brightness, Box::Contrast, Box::Highlight,
                                       Box::Shadow, Box::Gamma};
    void runBoxRule(Box box);
    void writeBox(Box box, const QString& text);
    void writeMembersToBoxes();
    void readBoxesIntoMembers();
    QLineEdit* boxEdit(Box box) const;
    QString& boxMember(Box box);
    QSlider* boxSlider(Box box) const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void fitControlsToThisPlatform();

    enum class FailureBranch { NoScanner, Driver, ColourLibrary };
    bool fail(FailureBranch branch);
    bool chooseScanner(int& chosenIndex);
    void setUpSliders();
    void countPresets();
    void loadTexts(const QString& productName);
    QString languageText(const char16_t* key, const QString& defaultText, int capacity) const;
    void setControlText(int id, const QString& text);
    void setControlsEnabled(std::initializer_list<int> ids, bool enabled);

    platform::Folders m_folders;
    platform::MessageService& m_messages;

    QIcon m_hIcon;
    scanner::DriverLink m_driver;
    colour::ColourLink m_colour;
    QString m_strDriverPath;
    QString m_strCurrentScanner;
    QString m_strTitle;
    scanner::ScannerArrays m_scanners;

    QSlider* m_sliderBrightness = nullptr;
    QSlider* m_sliderContrast = nullptr;
    QSlider* m_sliderGamma = nullptr;
    QSlider* m_sliderHighlight = nullptr;
    QSlider* m_sliderShadow = nullptr;
    QLineEdit* m_editBrightness = nullptr;
    QLineEdit* m_editContrast = nullptr;
    QLineEdit* m_editGamma = nullptr;
    QLineEdit* m_editHighlight = nullptr;
    QLineEdit* m_editShadow = nullptr;
    QComboBox* m_comboPreset = nullptr;
    QCheckBox* m_checkApplyIcc = nullptr;
    imaging::PreviewFrame* m_viewOriginal = nullptr;
    imaging::PreviewFrame* m_viewAdjusted = nullptr;

    scanner::ScanParameterRecord m_scanParam;
    int m_nScanWidth = 0;
    int m_nScanLength = 0;
    bool m_bUseADF = false;
    scanner::ImageGeometry m_geometry{};
    scanner::PageBuffer m_pScanBuffer;
    // Null: the lamp wait really waits.
    std::function<void()> m_waitOneSecond;
    int m_progressDelayMilliseconds = 500;
    // The scan in progress, while OnScan runs.
    std::optional<scanner::ScanSession> m_scanSession;
    bool m_bCloseAfterScan = false;

    imaging::BitmapInfoHeader m_bmi;
    imaging::DibImage m_hBmpOriginal;
    // Null while the original image serves as the source, as it does right
    // after a scan.
    imaging::DibImage m_hBmpSource;
    imaging::DibImage m_hBmpAdjusted;
    imaging::DibImage m_hBmpPreset;
    std::optional<AdjustmentPositions> m_pendingAdjustment;
    int m_rebuildBatchDepth = 0;

    QString m_strBrightness;
    QString m_strContrast;
    QString m_strGamma;
    QString m_strHighlight;
    QString m_strShadow;

    QString m_strScannerDir;
    QString m_strValueIniPath;
    QString m_strIniPath;
    QString m_strHuesetIniPath;

    int m_nBrightness = 0;
    int m_nContrast = 0;
    int m_nHighlight = 255;
    int m_nShadow = 0;
    int m_nScanCount = 0;
    double m_dGamma = 1.0;
    bool m_bFirstScan = true;
    QString m_szLanguage;
    QString m_szPresetLabel;

    // Also holds the preset count that the whole dialog works with.
    presets::CCustomHuesetList m_presetListDlg;
};

} // namespace tintovar::app
