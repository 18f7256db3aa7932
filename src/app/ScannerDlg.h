#pragma once

#include "colour/ColourLink.h"
#include "platform/Folders.h"
#include "platform/MessageService.h"
#include "scanner/Discovery.h"
#include "scanner/DriverLink.h"

#include <QDialog>
#include <QIcon>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSlider;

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

protected:
    virtual void LoadButtonCaptions();

private:
    void OnBnClickedCancel();
    void OnDestroy();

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

    // The preset count, taken from the preset file's length at start.
    int m_nPresetCount = 0;
};

} // namespace tintovar::app
