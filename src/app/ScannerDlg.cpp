#include "app/ScannerDlg.h"

#include "app/Settings.h"
#include "i18n/LanguageText.h"
#include "platform/DialogBuilder.h"
#include "presets/PresetFile.h"
#include "res/ApplicationIcon.h"
#include "res/DialogTemplates.h"
#include "res/StringTable.h"
#include "scanner/ScannerList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

namespace tintovar::app {

namespace id = res::id;

namespace {

// Everything that stays disabled until the first scan has completed.
constexpr std::initializer_list<int> controlsNeedingAScan = {
    id::BrightnessSlider, id::ContrastSlider, id::HighlightSlider, id::ShadowSlider,
    id::GammaSlider,      id::BrightnessEdit, id::ContrastEdit,    id::HighlightEdit,
    id::ShadowEdit,       id::GammaEdit,      id::Add,             id::Delete,
    id::Reset,            id::PresetChoice,
};

QString applicationName()
{
    return QCoreApplication::applicationName();
}

} // namespace

CScannerDlg::CScannerDlg(platform::Folders folders, platform::MessageService& messages,
                         QWidget* parent)
    : QDialog(parent)
    , m_folders(std::move(folders))
    , m_messages(messages)
    , m_hIcon(res::applicationIcon())
{
    platform::buildDialog(*this, res::dialogTemplate(res::dialog::Main));
    m_sliderBrightness = platform::control<QSlider>(*this, id::BrightnessSlider);
    m_sliderContrast = platform::control<QSlider>(*this, id::ContrastSlider);
    m_sliderGamma = platform::control<QSlider>(*this, id::GammaSlider);
    m_sliderHighlight = platform::control<QSlider>(*this, id::HighlightSlider);
    m_sliderShadow = platform::control<QSlider>(*this, id::ShadowSlider);
    m_editBrightness = platform::control<QLineEdit>(*this, id::BrightnessEdit);
    m_editContrast = platform::control<QLineEdit>(*this, id::ContrastEdit);
    m_editGamma = platform::control<QLineEdit>(*this, id::GammaEdit);
    m_editHighlight = platform::control<QLineEdit>(*this, id::HighlightEdit);
    m_editShadow = platform::control<QLineEdit>(*this, id::ShadowEdit);
    m_comboPreset = platform::control<QComboBox>(*this, id::PresetChoice);
    m_checkApplyIcc = platform::control<QCheckBox>(*this, id::ApplyIcc);
}

CScannerDlg::~CScannerDlg()
{
    OnDestroy();
}

bool CScannerDlg::OnInitDialog()
{
    setWindowIcon(m_hIcon);
    m_strTitle = windowTitle();
    // A fixed-size dialog: a title bar with minimise and close, no maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setControlsEnabled(controlsNeedingAScan, false);

    if (!scanner::FindScanners(m_folders, m_scanners))
        return fail(FailureBranch::NoScanner);

    int chosen = -1;
    if (!chooseScanner(chosen))
        return false;
    const QString productName = m_scanners.m_arrScannerNames.at(chosen);
    m_strDriverPath = m_scanners.m_arrDriverFiles.at(chosen);
    m_strScannerDir = m_scanners.m_arrScannerDirs.at(chosen);

    m_strIniPath = i18n::scannerIniPath(m_strScannerDir);
    m_szLanguage = readLanguageName(m_strIniPath);
    m_strHuesetIniPath = huesetIniPath(m_strScannerDir);
    m_checkApplyIcc->setChecked(readApplyIcc(m_strHuesetIniPath));

    if (!m_driver.LoadDriver(m_strDriverPath) || !m_driver.InitDriver())
        return fail(FailureBranch::Driver);
    setControlsEnabled({id::Scan}, true);

    if (!m_colour.LoadColorLibrary(productName, m_strScannerDir, m_folders.colourFolder()))
        return fail(FailureBranch::ColourLibrary);

    setUpSliders();
    m_nScanCount = 0;
    m_bFirstScan = true;
    countPresets();
    loadTexts(productName);
    m_strValueIniPath = valueIniPath(m_strScannerDir);
    return true;
}

bool CScannerDlg::chooseScanner(int& chosenIndex)
{
    scanner::CScannerList list;
    list.m_arrNames = m_scanners.m_arrScannerNames;
    list.m_strCurrent = m_strCurrentScanner;
    list.m_strLanguageDir = m_scanners.m_strLastScannerFolder;
    list.DoModal();
    chosenIndex = list.m_nSelected;
    // Closing the list without a choice ends the program quietly.
    return chosenIndex >= 0 && chosenIndex < m_scanners.m_arrScannerNames.size();
}

bool CScannerDlg::fail(FailureBranch branch)
{
    platform::Message message;
    message.caption = applicationName();
    switch (branch) {
    case FailureBranch::NoScanner:
        message.text = QString::fromUtf8(res::text::FileNotFound);
        break;
    case FailureBranch::Driver:
        // m_strIniPath still names the scanner's "scanner.ini" here.
        message.text = languageText(u"Err129", QStringLiteral("Scanner not found!"),
                                    i18n::textCapacity);
        break;
    case FailureBranch::ColourLibrary:
        message.text = QString::fromUtf8(res::text::VersionNotSupported);
        break;
    }
    m_messages.show(nullptr, message);
    return false;
}

void CScannerDlg::setUpSliders()
{
    struct SliderSetUp {
        QSlider* slider;
        int minimum, maximum, position, tickInterval;
        QString* text;
        QString initialText;
    };
    const SliderSetUp sliders[] = {
        {m_sliderBrightness, -100, 100, 0, 20, &m_strBrightness, QStringLiteral("0")},
        {m_sliderContrast, -100, 100, 0, 20, &m_strContrast, QStringLiteral("0")},
        {m_sliderGamma, 1, 30, 10, 5, &m_strGamma, QStringLiteral("1.0")},
        {m_sliderHighlight, 0, 255, 255, 32, &m_strHighlight, QStringLiteral("255")},
        {m_sliderShadow, 0, 255, 0, 32, &m_strShadow, QStringLiteral("0")},
    };
    for (const SliderSetUp& setUp : sliders) {
        setUp.slider->setRange(setUp.minimum, setUp.maximum);
        setUp.slider->setValue(setUp.position);
        setUp.slider->setTickInterval(setUp.tickInterval);
        *setUp.text = setUp.initialText;
    }
    m_editBrightness->setText(m_strBrightness);
    m_editContrast->setText(m_strContrast);
    m_editGamma->setText(m_strGamma);
    m_editHighlight->setText(m_strHighlight);
    m_editShadow->setText(m_strShadow);
}

void CScannerDlg::countPresets()
{
    presets::PresetFile presetFile;
    const QString path = presets::presetFilePath(m_strScannerDir);
    if (!presetFile.open(path)) {
        m_messages.show(nullptr, {platform::fileErrorText(path, presetFile.errorText()),
                                  applicationName(), platform::MessageIcon::Exclamation});
        m_nPresetCount = 0;
        return;
    }
    m_nPresetCount = presets::presetCountForLength(presetFile.length());
    if (m_nPresetCount >= presets::maximumPresetCount)
        setControlsEnabled({id::Add}, false);
}

void CScannerDlg::loadTexts(const QString& productName)
{
    m_strIniPath = i18n::vizudIniPath(m_strScannerDir);
    const QString caption =
        languageText(u"Tintovar", QStringLiteral("Tintovar:"), i18n::labelCapacity);
    setWindowTitle(QStringLiteral("%1 %2").arg(caption, productName));

    LoadButtonCaptions();

    m_szPresetLabel = languageText(u"Custom", QStringLiteral("Custom"), i18n::labelCapacity);
    m_comboPreset->addItem(QString::fromUtf8(res::text::NoPreset));
    for (int number = 1; number <= m_nPresetCount; ++number)
        m_comboPreset->addItem(QStringLiteral("%1 %2").arg(m_szPresetLabel).arg(number));
    m_comboPreset->setCurrentIndex(-1);

    const int capacity = i18n::labelCapacity;
    setControlText(id::AdjustmentGroup,
                   i18n::cutAtFirst(languageText(u"szAdjustment", QStringLiteral("Adjust"), capacity),
                                    QLatin1Char(':')));
    setControlText(id::PresetGroup,
                   languageText(u"IDC_Profile", QStringLiteral("Custom Management"), capacity));
    setControlText(id::BrightnessLabel,
                   languageText(u"IDC_Brightness", QStringLiteral("Brightness:"), capacity));
    setControlText(id::ContrastLabel,
                   languageText(u"IDC_Contrast", QStringLiteral("Contrast:"), capacity));
    setControlText(id::HighlightLabel,
                   languageText(u"szHighlight", QStringLiteral("Highlight:"), capacity));
    setControlText(id::ShadowLabel, languageText(u"szShadow", QStringLiteral("Shadow:"), capacity));
    setControlText(id::GammaLabel, languageText(u"szGamma", QStringLiteral("Gamma:"), capacity));
    setControlText(id::PresetLabel,
                   i18n::cutAtDotAndAddColon(
                       languageText(u"IDC_DingBrowse", QStringLiteral("Browse"), capacity)));
}

void CScannerDlg::LoadButtonCaptions()
{
    const int capacity = i18n::textCapacity;
    setControlText(id::Scan, languageText(u"IDC_Scan", QStringLiteral("Scan"), capacity));
    setControlText(id::Cancel, languageText(u"ID_CANCEL", QStringLiteral("Cancel"), capacity));
    setControlText(id::Add, languageText(u"Add", QStringLiteral("Add"), capacity));
    setControlText(id::Delete, languageText(u"Delete", QStringLiteral("Delete"), capacity));
    setControlText(id::Reset, languageText(u"szReset", QStringLiteral("Reset"), capacity));
}

QString CScannerDlg::languageText(const char16_t* key, const QString& defaultText,
                                  int capacity) const
{
    return i18n::lookupText(m_strIniPath, m_szLanguage, key, defaultText, capacity);
}

void CScannerDlg::setControlText(int controlId, const QString& text)
{
    QWidget* widget = platform::controlById(*this, controlId);
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setTitle(text);
}

void CScannerDlg::setControlsEnabled(std::initializer_list<int> ids, bool enabled)
{
    for (int controlId : ids) {
        if (QWidget* widget = platform::controlById(*this, controlId))
            widget->setEnabled(enabled);
    }
}

void CScannerDlg::reject()
{
    OnBnClickedCancel();
}

void CScannerDlg::OnBnClickedCancel()
{
    SavedValues values;
    values.scanTimes = m_nScanCount;
    values.brightness = m_sliderBrightness->value();
    values.contrast = m_sliderContrast->value();
    values.highlight = m_sliderHighlight->value();
    values.shadow = m_sliderShadow->value();
    values.gamma = m_sliderGamma->value();
    // Closing always completes: a values file that cannot be written only
    // means the next run starts from the start values.
    writeSavedValues(m_strValueIniPath, values);

    m_driver.TerminateAndFree();
    QDialog::reject();
}

void CScannerDlg::OnDestroy()
{
    m_driver.Free();
    m_colour.unload();
}

} // namespace tintovar::app
