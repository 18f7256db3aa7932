/*
 * Runs the main window. It picks a scanner, loads its driver and colour library, and scans one
 * page at a time through a ScanSession that lives only while that page is read. It turns the page
 * into an original picture, an optionally colour-converted source and an adjusted picture, and
 * keeps five sliders and their text boxes in step. It also keeps presets in a per-scanner preset
 * file and a values file. OnInitDialog must succeed before the dialog is shown. The slider
 * positions are the values that count. Rebuilds of the adjusted picture go through RebuildBatch
 * guards, so a burst of slider and box writes computes the picture once.
 */
#include "app/ScannerDlg.h"

#include "app/Settings.h"
#include "i18n/LanguageText.h"
#include "imaging/AdjustmentRules.h"
#include "imaging/ImageRoutines.h"
#include "imaging/PreviewFrame.h"
#include "platform/DialogBuilder.h"
#include "platform/ProfileFile.h"
#include "presets/PresetBox.h"
#include "presets/PresetFile.h"
#include "presets/PresetValues.h"
#include "res/ApplicationIcon.h"
#include "res/DialogTemplates.h"
#include "res/StringTable.h"
#include "scanner/ScanProgressNotice.h"
#include "scanner/ScannerChoice.h"
#include "scanner/ScannerList.h"
#include "scanner/WarmUpDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>

#include <cstdio>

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

// The caption for start-up failures and file problems, which is the name the application object
// set when it started.
QString applicationName()
{
    return QCoreApplication::applicationName();
}

// The scan notices have a close box and take Escape like any dialog; either
// means the same as it does on the main window, so it goes there, and the
// notice stays until the scan it reports on has ended.
class CloseRequestForwarder : public QObject {
public:
    // The forwarder is parented to the notice, so Qt deletes it with the notice. It holds only a
    // reference to the main dialog, which must outlive the notice.
    CloseRequestForwarder(QDialog& notice, QDialog& mainDialog)
        : QObject(&notice)
        , m_mainDialog(mainDialog)
    {
        notice.installEventFilter(this);
    }

    // Both requests are swallowed, so the notice itself stays open. The main dialog's reject()
    // then asks the running scan to stop. Every other event passes through unchanged.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Close) {
            // Ignoring the close event tells Qt to keep the notice open.
            event->ignore();
            m_mainDialog.reject();
            return true;
        }
        if (event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // Returning true keeps the notice's own Escape handling from running, since that
            // handling would reject and hide the notice.
            event->accept();
            m_mainDialog.reject();
            return true;
        }
        return false;
    }

private:
    QDialog& m_mainDialog;
};

void forwardCloseRequests(QDialog& notice, QDialog& mainDialog)
{
    // Owned by the notice, and gone with it.
    new CloseRequestForwarder(notice, mainDialog);
}

} // namespace

// Builds the widgets from the Main template, finds each control by its id and connects the
// handlers. Nothing is read from disk or the driver here; OnInitDialog does the set-up that can
// fail.
CScannerDlg::CScannerDlg(platform::Folders folders, platform::MessageService& messages,
                         QWidget* parent)
    : QDialog(parent)
    , m_folders(std::move(folders))
    , m_messages(messages)
    , m_hIcon(res::applicationIcon())
    , m_presetListDlg(messages, this)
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
    // The preview frames take the places of the template's placeholders, and the dialog works only
    // with the returned frames.
    m_viewOriginal =
        imaging::PreviewFrame::replacePlaceholder(platform::controlById(*this, id::OriginalFrame));
    m_viewAdjusted =
        imaging::PreviewFrame::replacePlaceholder(platform::controlById(*this, id::AdjustedFrame));

    connect(platform::control<QPushButton>(*this, id::Scan), &QPushButton::clicked, this,
            &CScannerDlg::OnScan);
    connect(platform::control<QPushButton>(*this, id::Reset), &QPushButton::clicked, this,
            &CScannerDlg::OnBnClickedReset);
    connect(m_checkApplyIcc, &QCheckBox::clicked, this, &CScannerDlg::OnBnClickedApplyIcc);
    connect(platform::control<QPushButton>(*this, id::Add), &QPushButton::clicked, this,
            &CScannerDlg::OnBnClickedAdd);
    connect(platform::control<QPushButton>(*this, id::Delete), &QPushButton::clicked, this,
            &CScannerDlg::OnBnClickedDelete);
    // Only the user's choices: the program's own selections change nothing.
    connect(m_comboPreset, &QComboBox::activated, this, &CScannerDlg::OnCbnSelchangePreset);
    for (QSlider* slider : {m_sliderBrightness, m_sliderContrast, m_sliderHighlight, m_sliderShadow,
                            m_sliderGamma}) {
        // Every user action counts, also one that leaves the value as it was
        // (a key at the end of the range, a click on the handle). The action
        // is announced before the slider takes its new value, so the value is
        // taken first. The program's own writes never trigger actions.
        connect(slider, &QAbstractSlider::actionTriggered, this, [this, slider] {
            const QSignalBlocker programWrite(slider);
            slider->setValue(slider->sliderPosition());
            OnHScroll();
        });
        // Releasing a dragged handle also re-reads every slider, so the boxes end on the final
        // position.
        connect(slider, &QAbstractSlider::sliderReleased, this, &CScannerDlg::OnHScroll);
    }
    for (Box box : allBoxes) {
        // textEdited fires only for typing or pasting by the user. setText never fires it, which
        // is why writeBox runs the rule itself where that is needed.
        connect(boxEdit(box), &QLineEdit::textEdited, this, [this, box] { runBoxRule(box); });
    }
    // Gamma text is turned into a slider position only when the box loses focus; see eventFilter.
    m_editGamma->installEventFilter(this);
}

namespace {

// Where a horizontal slider's groove runs, from the top of the slider.
int grooveCentre(const QSlider& slider)
{
    // The style option is filled from the slider's own orientation, range and tick settings, so
    // the style reports the groove where it would draw it. The result is in slider coordinates, so
    // subtracting it from a row's centre gives the slider's top.
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.tickPosition = slider.tickPosition();
    return slider.style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, &slider)
        .center()
        .y();
}

} // namespace

void CScannerDlg::fitControlsToThisPlatform()
{
    // The template was drawn for another platform's controls: there a
    // slider's groove sat level with its box, and the labels' font was
    // narrower. Each row is lined up on its box, the sliders start where the
    // widest label ends (they keep their right ends), the check box is as
    // wide as its text, and Reset keeps clear of the frame above it.
    const std::pair<int, Box> rows[] = {{id::BrightnessLabel, Box::Brightness},
                                        {id::ContrastLabel, Box::Contrast},
                                        {id::HighlightLabel, Box::Highlight},
                                        {id::ShadowLabel, Box::Shadow},
                                        {id::GammaLabel, Box::Gamma}};
    constexpr int gapAfterLabel = 4;
    // Worked example: labels ending at 80 and 95 with a slider at x=90 give max(90, 84, 99) = 99,
    // and every slider then starts there.
    int sliderLeft = 0;
    for (const auto& [labelId, box] : rows) {
        auto* label = platform::control<QLabel>(*this, labelId);
        const int labelEnd = label->x() + label->fontMetrics().horizontalAdvance(label->text());
        sliderLeft = std::max({sliderLeft, boxSlider(box)->x(), labelEnd + gapAfterLabel});
    }
    for (const auto& [labelId, box] : rows) {
        const int rowCentre = boxEdit(box)->geometry().center().y();
        QSlider* slider = boxSlider(box);
        const int sliderRight = slider->geometry().right();
        // The left edge moves while the right edge stays put; right() is inclusive, hence the +1.
        // The top is chosen so that the groove's centre lands on the box's centre.
        slider->setGeometry(sliderLeft, rowCentre - grooveCentre(*slider), sliderRight - sliderLeft + 1,
                            slider->height());
        QWidget* label = platform::controlById(*this, labelId);
        // Each label is centred on its box and stretched to reach the slider. Since sliderLeft is
        // at least the text's end plus the gap, a longer translated text is not clipped.
        label->setGeometry(label->x(), rowCentre - label->height() / 2, sliderLeft - label->x(),
                           label->height());
    }

    // The check box only ever grows; a template width already wider than the text's size hint
    // stays.
    m_checkApplyIcc->resize(std::max(m_checkApplyIcc->width(), m_checkApplyIcc->sizeHint().width()),
                            m_checkApplyIcc->height());

    constexpr int gapBelowFrame = 4;
    QWidget* reset = platform::controlById(*this, id::Reset);
    // Only the vertical position changes. The frame's bottom is read after the frames have
    // replaced their placeholders.
    reset->move(reset->x(), m_viewAdjusted->geometry().bottom() + gapBelowFrame);
}

CScannerDlg::~CScannerDlg()
{
    // Frees the driver and colour library however the dialog ends, including when OnInitDialog
    // returned false.
    OnDestroy();
}

// Returns false, after showing a message where there is one, when no scanner folder is found, the
// list is closed without a choice, the driver fails to load or initialise, or the colour library
// fails to load. The scanner is chosen first because the driver, texts, presets and values all
// live in its folder.
bool CScannerDlg::OnInitDialog()
{
    setWindowIcon(m_hIcon);
    // The template's title is kept before loadTexts replaces it, so messages raised while scanning
    // use it.
    m_strTitle = windowTitle();
    // A fixed-size dialog: a title bar with minimise and close, no maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    // The adjustment and preset controls wait for a first picture; enableControlsAfterScan turns
    // them on.
    setControlsEnabled(controlsNeedingAScan, false);

    if (!scanner::FindScanners(m_folders, m_scanners))
        return fail(FailureBranch::NoScanner);

    int chosen = -1;
    if (!chooseScanner(chosen))
        return false;
    // One index picks the scanner's name, driver file and folder from the three lists;
    // chooseScanner has checked it against the names.
    const QString productName = m_scanners.m_arrScannerNames.at(chosen);
    m_strDriverPath = m_scanners.m_arrDriverFiles.at(chosen);
    m_strScannerDir = m_scanners.m_arrScannerDirs.at(chosen);

    // For now m_strIniPath names the scanner's own scanner.ini. fail(Driver) reads Err129 from it,
    // and loadTexts later switches it to the texts file.
    m_strIniPath = i18n::scannerIniPath(m_strScannerDir);
    m_szLanguage = readLanguageName(m_strIniPath);
    m_strHuesetIniPath = huesetIniPath(m_strScannerDir);
    m_checkApplyIcc->setChecked(readApplyIcc(m_strHuesetIniPath));

    // Because of the short-circuit, InitDriver runs only on a driver that loaded. Scan is enabled
    // only once both steps succeed.
    if (!m_driver.LoadDriver(m_strDriverPath) || !m_driver.InitDriver())
        return fail(FailureBranch::Driver);
    setControlsEnabled({id::Scan}, true);

    // A colour library that does not load ends start-up even though the driver is already running;
    // the destructor's OnDestroy frees both.
    if (!m_colour.LoadColorLibrary(productName, m_strScannerDir, m_folders.colourFolder()))
        return fail(FailureBranch::ColourLibrary);

    setUpSliders();
    // A fresh run. The first completed scan restores the values saved at the last close; see
    // applyValuesAfterScan.
    m_nScanCount = 0;
    m_bFirstScan = true;
    m_presetListDlg.m_strFolder = m_strScannerDir;
    // The preset count must exist before loadTexts builds the preset box from it.
    countPresets();
    loadTexts(productName);
    m_strValueIniPath = valueIniPath(m_strScannerDir);
    return true;
}

bool CScannerDlg::chooseScanner(int& chosenIndex)
{
    // The list is shown modally with the scanner names, and the selected index is handed back. The
    // bounds check keeps an out-of-range choice away from the lists' at().
    scanner::CScannerList list;
    list.m_arrNames = m_scanners.m_arrScannerNames;
    list.m_strCurrent = m_strCurrentScanner;
    list.m_strLanguageDir = m_scanners.m_strLastScannerFolder;
    list.DoModal();
    chosenIndex = list.m_nSelected;
    // Closing the list without a choice ends the program quietly.
    return chosenIndex >= 0 && chosenIndex < m_scanners.m_arrScannerNames.size();
}

// Shows the message for one start-up failure and always returns false, so OnInitDialog can return
// the call directly. The message has no parent because the dialog is not yet on screen.
bool CScannerDlg::fail(FailureBranch branch)
{
    platform::Message message;
    message.caption = applicationName();
    switch (branch) {
    case FailureBranch::NoScanner:
        // The box says only "File not found"; a terminal learns where the
        // program looked and how to point it elsewhere.
        std::fprintf(stderr, "tintovar: %s\n", qPrintable(scanner::noScannerFoundText(m_folders)));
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

// Sets each slider's range, start position and tick spacing, and its box text, with signals
// blocked so nothing rebuilds while there is no picture. The text table pairs gamma position 10
// with "1.0".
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
        const QSignalBlocker programWrite(setUp.slider);
        setUp.slider->setRange(setUp.minimum, setUp.maximum);
        setUp.slider->setValue(setUp.position);
        setUp.slider->setTickInterval(setUp.tickInterval);
        *setUp.text = setUp.initialText;
    }
    // The boxes are set directly rather than through writeBox, so no box rule runs at start.
    m_editBrightness->setText(m_strBrightness);
    m_editContrast->setText(m_strContrast);
    m_editGamma->setText(m_strGamma);
    m_editHighlight->setText(m_strHighlight);
    m_editShadow->setText(m_strShadow);
}

// Stores the file's preset count where the preset list dialog reads it. A file that does not open
// counts as no presets, after a message, and at the maximum Add is disabled from the start.
void CScannerDlg::countPresets()
{
    int& presetCount = m_presetListDlg.m_nPresetCount;
    presets::PresetFile presetFile;
    if (!presetFile.open(presets::presetFilePath(m_strScannerDir))) {
        showFileProblem(presetFile.errorMessage());
        presetCount = 0;
        return;
    }
    // A file outside the format lists no presets; Add and Delete refuse it.
    presetCount = presetFile.presetCount();
    if (presetCount >= presets::maximumPresetCount)
        setControlsEnabled({id::Add}, false);
}

void CScannerDlg::loadTexts(const QString& productName)
{
    // From here on every languageText reads the texts file. The caption and the product name are
    // joined by one space to form the title.
    m_strIniPath = i18n::vizudIniPath(m_strScannerDir);
    const QString caption =
        languageText(u"Tintovar", QStringLiteral("Tintovar:"), i18n::labelCapacity);
    setWindowTitle(QStringLiteral("%1 %2").arg(caption, productName));

    LoadButtonCaptions();

    m_szPresetLabel = languageText(u"Custom", QStringLiteral("Custom"), i18n::labelCapacity);
    setPresetEntries(presets::presetBoxEntries(m_szPresetLabel, m_presetListDlg.m_nPresetCount));
    // Index -1 leaves the box showing nothing until a rebuild selects entry 0.
    m_comboPreset->setCurrentIndex(-1);

    const int capacity = i18n::labelCapacity;
    // The group title keeps only what comes before the first colon of its text.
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
    // This runs last, because label widths depend on the texts just set.
    fitControlsToThisPlatform();
}

void CScannerDlg::LoadButtonCaptions()
{
    // Button captions use the text capacity, while the labels in loadTexts use the label capacity.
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
    // Looks the key up in whatever file m_strIniPath names at the moment, under m_szLanguage. If
    // the key is absent, the default text is used.
    return i18n::lookupText(m_strIniPath, m_szLanguage, key, defaultText, capacity);
}

void CScannerDlg::setControlText(int controlId, const QString& text)
{
    // Sets the caption on a button, label or group box. Any other kind of widget, or an id with no
    // widget, is left alone, since qobject_cast of null gives null.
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
        // Ids without a widget are skipped.
        if (QWidget* widget = platform::controlById(*this, controlId))
            widget->setEnabled(enabled);
    }
}

void CScannerDlg::reject()
{
    // A close request during a scan stops the scan first; the scan then runs
    // the close itself, once the driver has been left cleanly.
    if (m_scanSession) {
        m_bCloseAfterScan = true;
        m_scanSession->requestStop();
        return;
    }
    OnBnClickedCancel();
}

void CScannerDlg::OnBnClickedCancel()
{
    // The saved values are the slider positions, which the first scan of the next run restores.
    // scanTimes counts this run's scans, so a run without a scan saves 0 and the next run starts
    // from the start values.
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

    // The driver is left before the page buffer is dropped and the dialog closes.
    m_driver.TerminateAndFree();
    m_pScanBuffer = {};
    QDialog::reject();
}

void CScannerDlg::OnDestroy()
{
    m_driver.Free();
    m_colour.unload();
}

// --- Scanning ----------------------------------------------------------------

void CScannerDlg::setLampWait(std::function<void()> waitOneSecond)
{
    // When set, this call replaces every wait, whatever its length. waitPainting then neither
    // checks the stop token nor runs an event loop.
    m_waitOneSecond = std::move(waitOneSecond);
}

void CScannerDlg::setScanProgressDelay(int milliseconds)
{
    // Handed to each page's progress notice as its delay.
    m_progressDelayMilliseconds = milliseconds;
}

bool CScannerDlg::isScanning() const
{
    return m_scanSession.has_value();
}

void CScannerDlg::OnScan()
{
    // The session exists only for the length of one page, and reject() tests it to tell that a
    // scan is running.
    m_scanSession.emplace(m_driver, m_colour);
    // Every wait the session asks for goes through waitPainting, so the dialog keeps painting and
    // a stop request ends the wait early.
    m_scanSession->setWait([this](std::chrono::milliseconds duration, std::stop_token stop) {
        waitPainting(duration, stop);
    });
    scanPage(*m_scanSession);
    m_scanSession.reset();

    // A close asked for during the page is carried out only here, after the session is gone.
    if (m_bCloseAfterScan)
        OnBnClickedCancel();
}

void CScannerDlg::scanPage(scanner::ScanSession& session)
{
    // Clearing the buffer first means that an ICC click after a page that stopped early leaves the
    // shown pictures alone, because OnBnClickedApplyIcc tests the buffer.
    m_pScanBuffer = {};
    if (!warmUpLamp(session))
        return;

    ComputeScanArea();
    if (!chooseSource(session))
        return;
    PrepareScanParameters();
    // The record handed to the driver sets the page's width, height and line length. A geometry
    // that cannot hold a page is reported as a scanner status.
    CopyScanGeometry(m_scanParam);
    if (!scanner::isUsableGeometry(m_geometry)) {
        ReportScannerStatus();
        return;
    }

    // Scan and Cancel stay disabled for the whole read, so no second OnScan can start. The close
    // box still reaches reject().
    setControlsEnabled({id::Cancel, id::Scan}, false);
    releaseImages();
    // If the buffer cannot be had, the message gives the bytes the page needed, and the buttons
    // come back.
    if (!session.allocatePage(m_geometry)) {
        showMessage(scanner::pageBufferFailureText(scanner::pageBytes(m_geometry)),
                    platform::MessageIcon::Error);
        setControlsEnabled({id::Cancel, id::Scan}, true);
        return;
    }

    const scanner::ScanResult result = readPage(session);
    // The page is taken even after a failure or a stop, so the bytes read so far stay with the
    // dialog.
    m_pScanBuffer = session.takePage();
    // The count rises whether or not the page was read whole. Any nonzero count makes the next run
    // restore this run's values.
    ++m_nScanCount;
    // A stop the user asked for leaves the page as it is: the close follows.
    if (session.stopRequested())
        return;
    // A full page becomes the original picture and a negative result is reported. Any other result
    // shows neither a picture nor a message.
    if (result == scanner::ScanPageRead)
        BuildOriginalImage(m_pScanBuffer.data());
    else if (result < 0)
        ReportScannerStatus();

    // Every rebuild asked for below collapses into one when this guard ends.
    const RebuildBatch oneRebuild(*this);
    applyValuesAfterScan();
    enableControlsAfterScan();
    // With the box ticked, the source is rebuilt through the colour conversion, which also reruns
    // the adjustment.
    if (m_checkApplyIcc->isChecked())
        OnBnClickedApplyIcc();
}

bool CScannerDlg::warmUpLamp(scanner::ScanSession& session)
{
    // Returns true only once the lamp is ready. A failed query is reported, and a wait that ended
    // any other way returns false without a message.
    switch (session.checkLamp()) {
    case scanner::LampCheck::Ready:
        return true;
    case scanner::LampCheck::QueryFailed:
        ReportScannerStatus();
        return false;
    case scanner::LampCheck::NeedsWarmUp:
        break;
    }

    // Neither the dialog nor its notice takes input while the lamp warms, but
    // both keep painting, so the notice shows its text.
    setEnabled(false);
    // The notice lives only inside the lambda, so it is destroyed before the dialog takes input
    // again.
    const scanner::LampWait wait = [&] {
        scanner::CWarmUpDlg notice(this);
        forwardCloseRequests(notice, *this);
        notice.show();
        return session.waitForLamp();
    }();
    setEnabled(true);

    if (wait == scanner::LampWait::QueryFailed)
        ReportScannerStatus();
    return wait == scanner::LampWait::Ready;
}

void CScannerDlg::waitPainting(std::chrono::milliseconds duration, std::stop_token stop)
{
    if (m_waitOneSecond) {
        m_waitOneSecond();
        return;
    }
    if (stop.stop_requested())
        return;
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    // A stop request quits the loop early, from whatever triggers it.
    const std::stop_callback quitAtStop(stop, [&loop] { loop.quit(); });
    loop.exec();
}

scanner::ScanResult CScannerDlg::readPage(scanner::ScanSession& session)
{
    // The notice appears after the delay and is updated once per line. It and its forwarder are
    // destroyed when readPage returns.
    scanner::ScanProgressNotice progress(*this, m_progressDelayMilliseconds);
    forwardCloseRequests(progress, *this);
    session.setLineRead([&progress](int linesRead, int totalLines, std::span<std::uint8_t>) {
        progress.update(linesRead, totalLines);
    });
    const scanner::ScanResult result = session.readPage(m_scanParam);
    // The job is ended whatever the result was.
    session.endJob();
    return result;
}

bool CScannerDlg::chooseSource(scanner::ScanSession& session)
{
    // An empty feeder is reported here and ends the page, while the flag still records the feeder
    // as the source.
    switch (session.chooseSource()) {
    case scanner::SourceChoice::Flatbed:
        m_bUseADF = false;
        return true;
    case scanner::SourceChoice::Feeder:
        m_bUseADF = true;
        return true;
    case scanner::SourceChoice::FeederEmpty:
        m_bUseADF = true;
        showMessage(res::loadString(res::stringId::NoPaperInFeeder), platform::MessageIcon::Error);
        return false;
    }
    // Reached only with a value outside the enumeration.
    return false;
}

void CScannerDlg::ComputeScanArea()
{
    // The area comes from scanner::ComputeScanArea alone; nothing in the dialog feeds into it.
    const scanner::ScanArea area = scanner::ComputeScanArea();
    m_nScanWidth = area.width;
    m_nScanLength = area.length;
}

void CScannerDlg::PrepareScanParameters()
{
    // This needs m_bUseADF from chooseSource, so it must come after it.
    m_scanParam = scanner::PrepareScanParameters({m_nScanWidth, m_nScanLength},
                                                 m_driver.abilityEx(), m_bUseADF, m_driver);
}

void CScannerDlg::CopyScanGeometry(const scanner::ScanParameterRecord& record)
{
    m_geometry = scanner::CopyScanGeometry(record);
}

int CScannerDlg::ScaleValue(int value, int multiplier, int divisor)
{
    return scanner::ScaleValue(value, multiplier, divisor);
}

void CScannerDlg::ReportScannerStatus()
{
    // A stop the user asked for is not a failure to report.
    if (m_scanSession && m_scanSession->stopRequested())
        return;
    const scanner::ScannerStatus status = scanner::readScannerStatus(m_driver);
    showMessage(scanner::statusReportText(status, i18n::scannerIniPath(m_strScannerDir),
                                          m_szLanguage),
                platform::MessageIcon::Exclamation);
}

void CScannerDlg::showMessage(const QString& text, platform::MessageIcon icon)
{
    // Messages raised while scanning carry the template's caption, not the
    // localised one.
    m_messages.show(this, {text, m_strTitle, icon});
}

void CScannerDlg::releaseImages()
{
    // The frames are cleared before the images go, since the adjusted frame can refer to
    // m_hBmpAdjusted itself (rebuildPendingAdjustment compares its address).
    m_viewOriginal->clearImage();
    m_viewAdjusted->clearImage();
    m_hBmpOriginal = {};
    m_hBmpSource = {};
    m_hBmpAdjusted = {};
    m_hBmpPreset = {};
}

void CScannerDlg::applyValuesAfterScan()
{
    // After later scans the sliders keep their positions. On a run's first scan the values saved
    // at the last close are restored, or the start values if that run scanned nothing.
    if (!m_bFirstScan) {
        SetAdjustmentValues(m_sliderBrightness->value(), m_sliderContrast->value(),
                            m_sliderHighlight->value(), m_sliderShadow->value(),
                            m_sliderGamma->value());
        return;
    }
    m_bFirstScan = false;
    const SavedValues saved = readSavedValues(m_strValueIniPath);
    if (saved.scanTimes < 1) {
        const SavedValues start;
        SetAdjustmentValues(start.brightness, start.contrast, start.highlight, start.shadow,
                            start.gamma);
        return;
    }
    SetAdjustmentValues(saved.brightness, saved.contrast, saved.highlight, saved.shadow,
                        saved.gamma);
    // The box rules run by SetAdjustmentValues already ask for rebuilds. The surrounding batch in
    // scanPage turns all of these into one.
    rebuildFromSliders();
}

void CScannerDlg::enableControlsAfterScan()
{
    setControlsEnabled({id::Cancel, id::Scan, id::BrightnessSlider, id::ContrastSlider,
                        id::HighlightSlider, id::ShadowSlider, id::GammaSlider, id::BrightnessEdit,
                        id::ContrastEdit, id::HighlightEdit, id::ShadowEdit, id::GammaEdit, id::Add,
                        id::Reset, id::PresetChoice},
                       true);
    // Delete is on only while at least one preset exists, and Add is off at the maximum.
    const int presetCount = m_presetListDlg.m_nPresetCount;
    if (presetCount >= presets::maximumPresetCount)
        setControlsEnabled({id::Add}, false);
    setControlsEnabled({id::Delete}, presetCount > 0);
}

// --- The pictures ---------------------------------------------------------------

const imaging::DibImage& CScannerDlg::sourceImage() const
{
    // The colour-converted copy when one exists, otherwise the scanned picture.
    return m_hBmpSource.isNull() ? m_hBmpOriginal : m_hBmpSource;
}

void CScannerDlg::BuildOriginalImage(const std::uint8_t* scanBuffer)
{
    m_bmi = imaging::makeBitmapInfoHeader(m_geometry.width, m_geometry.height);
    // A new scan drops any converted copy, so adjustments start from the raw scan until ICC is
    // applied again.
    m_hBmpSource = {};
    m_hBmpOriginal = imaging::imageFromScanBuffer(scanBuffer, m_geometry.width, m_geometry.height,
                                                  m_geometry.bytesPerLine);
    m_viewOriginal->showImage(m_hBmpOriginal);
}

void CScannerDlg::BuildSourceImage(const std::uint8_t* scanBuffer)
{
    const colour::PageConversion conversion =
        m_checkApplyIcc->isChecked() ? colour::pageConversion(m_colour) : colour::PageConversion{};
    m_hBmpSource = imaging::imageFromScanBuffer(scanBuffer, m_geometry.width, m_geometry.height,
                                                m_geometry.bytesPerLine, conversion.convertRow, conversion.threads);
}

void CScannerDlg::RebuildAdjustedImage(int brightness, int contrast, int gamma, int highlight,
                                       int shadow)
{
    // After a scan that failed part-way there is no picture to adjust.
    if (sourceImage().isNull())
        return;
    m_pendingAdjustment = AdjustmentPositions{brightness, contrast, gamma, highlight, shadow};
    // The left frame keeps the picture it scaled at scan time.
    m_viewAdjusted->showImage(m_hBmpAdjusted);
    m_comboPreset->setCurrentIndex(0);
    if (m_rebuildBatchDepth == 0)
        rebuildPendingAdjustment();
}

void CScannerDlg::rebuildPendingAdjustment()
{
    if (!m_pendingAdjustment)
        return;
    // The positions are taken and cleared in one step, so each request is built once.
    const AdjustmentPositions positions = *std::exchange(m_pendingAdjustment, std::nullopt);
    imaging::ToneTable table;
    // Brightness and contrast move up by 100, so the sliders' -100..100 reaches the table as
    // 0..200. For example, a slider at -30 becomes 70.
    BuildToneTable(table, positions.brightness + 100, positions.contrast + 100, positions.highlight,
                   positions.shadow, static_cast<float>(positions.gamma * 10));
    imaging::mapThroughToneTable(sourceImage(), table, m_hBmpAdjusted);
    // The picture is refreshed only while the frame still shows the adjusted image. While a
    // preset's picture is shown, the fresh table result is kept but not displayed.
    if (m_viewAdjusted->image() == &m_hBmpAdjusted)
        m_viewAdjusted->showImage(m_hBmpAdjusted);
}

CScannerDlg::RebuildBatch::RebuildBatch(CScannerDlg& dialog)
    : m_dialog(dialog)
{
    // Guards nest. Each one counts up, and only the last to end runs the pending rebuild.
    ++m_dialog.m_rebuildBatchDepth;
}

CScannerDlg::RebuildBatch::~RebuildBatch()
{
    if (--m_dialog.m_rebuildBatchDepth == 0)
        m_dialog.rebuildPendingAdjustment();
}

void CScannerDlg::rebuildFromSliders()
{
    RebuildAdjustedImage(m_sliderBrightness->value(), m_sliderContrast->value(),
                         m_sliderGamma->value(), m_sliderHighlight->value(),
                         m_sliderShadow->value());
}

void CScannerDlg::BuildToneTable(imaging::ToneTable& table, int brightness, int contrast,
                                 int highlight, int shadow, float gamma)
{
    imaging::BuildToneTable(table, brightness, contrast, highlight, shadow, gamma);
}

void CScannerDlg::ImageProcess(std::uint8_t* pixels, int width, int height)
{
    imaging::ImageProcess(pixels, width, height);
}

void CScannerDlg::ImageFlip(std::uint8_t* pixels, int width, int height)
{
    imaging::ImageFlip(pixels, width, height);
}

void CScannerDlg::OnBnClickedApplyIcc()
{
    const RebuildBatch oneRebuild(*this);
    // The tick is saved at once, even before any picture exists, and OnInitDialog reads it back on
    // the next run.
    platform::writeProfileString(m_strHuesetIniPath, u"Custom", u"ApplyICC",
                                 m_checkApplyIcc->isChecked() ? QStringLiteral("1")
                                                              : QStringLiteral("0"));
    // A scan that failed part-way left no picture to convert.
    if (m_pScanBuffer.isNull() || m_hBmpOriginal.isNull())
        return;
    BuildSourceImage(m_pScanBuffer.data());
    rebuildFromSliders();
}

// --- Presets -----------------------------------------------------------------

void CScannerDlg::showFileProblem(const QString& text)
{
    m_messages.show(this, {text, applicationName(), platform::MessageIcon::Exclamation});
}

bool CScannerDlg::openPresetFileForWriting(presets::PresetFile& presetFile)
{
    // Opens the file and checks its format; either failure shows its own message and returns
    // false. The caller holds the open file for the whole change.
    if (!presetFile.open(presets::presetFilePath(m_strScannerDir))) {
        showFileProblem(presetFile.errorMessage());
        return false;
    }
    if (!presetFile.isInFormat()) {
        showFileProblem(presets::damagedFileText(presetFile.path(), presetFile.length()));
        return false;
    }
    return true;
}

QStringList CScannerDlg::presetEntries() const
{
    // Entry 0 is the custom entry, and entry n is preset n, so the box holds one entry more than
    // there are presets.
    QStringList entries;
    for (int index = 0; index < m_comboPreset->count(); ++index)
        entries << m_comboPreset->itemText(index);
    return entries;
}

void CScannerDlg::setPresetEntries(const QStringList& entries)
{
    m_comboPreset->clear();
    m_comboPreset->addItems(entries);
}

void CScannerDlg::OnBnClickedAdd()
{
    const QString caption = languageText(u"IDD_SaveProfileDlg", QStringLiteral("Add Confirm"),
                                         i18n::textCapacity);
    // Held, and locked, until the preset is stored or the question refused.
    presets::PresetFile presetFile;
    if (!openPresetFileForWriting(presetFile))
        return;
    // Another copy of the program may have changed the file since this one
    // last counted it; the file decides.
    showPresetCount(presetFile.presetCount());
    if (presetFile.presetCount() >= presets::maximumPresetCount) {
        showFileProblem(presets::fullFileText(presetFile.path()));
        return;
    }
    // Worked example: with 3 presets the new one is number 4, and it becomes box index 4.
    const int number = presetFile.presetCount() + 1;
    platform::Message confirmation{presets::addConfirmationText(m_szPresetLabel, number), caption,
                                   platform::MessageIcon::None, platform::MessageButtons::OkCancel,
                                   true};
    if (m_messages.show(this, confirmation) != platform::MessageAnswer::Ok)
        return;

    m_nBrightness = m_sliderBrightness->value();
    m_nContrast = m_sliderContrast->value();
    m_nHighlight = m_sliderHighlight->value();
    m_dGamma = m_sliderGamma->value();
    m_nShadow = m_sliderShadow->value();
    imaging::ToneTable table;
    // Highlight and shadow are masked to 8 bits; their sliders' 0..255 range passes through
    // unchanged.
    BuildToneTable(table, m_nBrightness + 100, m_nContrast + 100, m_nHighlight & 0xFF,
                   m_nShadow & 0xFF, static_cast<float>(static_cast<int>(m_dGamma * 10.0)));
    if (!presetFile.appendTable(table)) {
        showFileProblem(presetFile.errorMessage());
        return;
    }
    int& presetCount = m_presetListDlg.m_nPresetCount;
    presetCount = number;
    // Below the maximum, Add, Delete and the box are enabled. At the maximum, Add is disabled.
    if (presetCount < presets::maximumPresetCount)
        setControlsEnabled({id::Add, id::Delete, id::PresetChoice}, true);
    else
        setControlsEnabled({id::Add}, false);

    m_comboPreset->addItem(presets::presetDisplayName(m_szPresetLabel, number));
    m_comboPreset->setCurrentIndex(number);
    QString errorText;
    // Brightness through shadow are stored as the box texts and gamma as its slider position. If
    // this write fails, the preset stays in the file.
    if (!presets::writePresetValues(m_strValueIniPath, number,
                                    {m_strBrightness, m_strContrast, m_strHighlight, m_strShadow,
                                     m_sliderGamma->value()},
                                    &errorText))
        showFileProblem(errorText);
}

void CScannerDlg::showPresetCount(int presetCount)
{
    m_presetListDlg.m_nPresetCount = presetCount;
    // When the box's entries no longer equal one per preset plus entry 0, they are rebuilt and
    // entry 0 is selected.
    if (m_comboPreset->count() - 1 != presetCount) {
        // What the box showed no longer holds, so nothing stays selected.
        setPresetEntries(presets::presetBoxEntries(m_szPresetLabel, presetCount));
        m_comboPreset->setCurrentIndex(0);
    }
    setControlsEnabled({id::Add}, presetCount < presets::maximumPresetCount);
    setControlsEnabled({id::Delete}, presetCount > 0);
}

void CScannerDlg::OnBnClickedDelete()
{
    const int listResult = m_presetListDlg.DoModal();
    // The list counted the file afresh; the box follows it even when the user
    // cancels.
    showPresetCount(m_presetListDlg.m_nPresetCount);
    if (listResult != QDialog::Accepted)
        return;
    const int chosen = m_presetListDlg.m_nSelected;
    const int presetCount = m_presetListDlg.m_nPresetCount;
    // Nothing was chosen, or the choice lies beyond the list.
    if (chosen < 0 || chosen >= presetCount)
        return;
    const int selection = m_comboPreset->currentIndex();

    presets::PresetFile presetFile;
    if (!openPresetFileForWriting(presetFile))
        return;
    // Another copy changed the file while the list was open: the entry the
    // user picked may now be another preset.
    if (presetFile.presetCount() != presetCount) {
        showPresetCount(presetFile.presetCount());
        showFileProblem(presets::changedWhileListedText(presetFile.path()));
        return;
    }
    // The list counts from 0, while the file numbers its presets from 1.
    if (!presetFile.removePreset(chosen + 1)) {
        showFileProblem(presetFile.errorMessage());
        return;
    }
    QString errorText;
    // The values of later presets move down one number. A failure here is shown, but the deletion
    // stands.
    if (!presets::renumberAfterDelete(m_strValueIniPath, chosen, presetCount, &errorText))
        showFileProblem(errorText);

    // The new entries are worked out from the box's own entries and the selection it had before
    // the list opened.
    const presets::PresetBoxAfterDelete box = presets::presetBoxAfterDelete(
        presetEntries(), chosen, presetCount, m_szPresetLabel, selection);
    setPresetEntries(box.entries);
    m_presetListDlg.m_nPresetCount = presetCount - 1;
    m_comboPreset->setCurrentIndex(box.selection);
    // There is now one preset fewer than before, so the count is below the maximum.
    setControlsEnabled({id::Add}, true);
    setControlsEnabled({id::Delete}, presetCount - 1 > 0);
}

void CScannerDlg::OnCbnSelchangePreset()
{
    const RebuildBatch oneRebuild(*this);
    // Entry 0 (the custom entry) or no selection does nothing. For a preset, the stored table maps
    // the source picture first, and then the stored values move the sliders and boxes.
    const int number = m_comboPreset->currentIndex();
    if (number <= 0)
        return;
    presets::PresetFile presetFile;
    if (!presetFile.open(presets::presetFilePath(m_strScannerDir))) {
        showFileProblem(presetFile.errorMessage());
        return;
    }
    const std::optional<imaging::ToneTable> table = presetFile.readTable(number);
    if (!table) {
        showFileProblem(presetFile.errorMessage());
        return;
    }
    imaging::mapThroughToneTable(sourceImage(), *table, m_hBmpPreset);

    const presets::PresetValues values = presets::readPresetValues(m_strValueIniPath, number);
    // These writes run box rules that call RebuildAdjustedImage, which reselects entry 0 and shows
    // the computed picture. Hence the number is selected again and the preset picture shown
    // afterwards.
    SetAdjustmentValues(values.brightness, values.contrast, values.highlight, values.shadow,
                        values.gammaPosition);
    m_comboPreset->setCurrentIndex(number);
    // The stored table, not one built again from the values, is what shows.
    if (!m_hBmpPreset.isNull())
        m_viewAdjusted->showImage(m_hBmpPreset);
}

// --- The adjustment controls --------------------------------------------------
//
// The slider positions are the values; the boxes and their text members follow
// them. The program writes a box only through writeBox(), which runs the rule
// of the highlight, shadow and gamma boxes at once, as their owners expect:
// setting those boxes is what rebuilds the picture after SetAdjustmentValues.

QLineEdit* CScannerDlg::boxEdit(Box box) const
{
    switch (box) {
    case Box::Brightness: return m_editBrightness;
    case Box::Contrast: return m_editContrast;
    case Box::Highlight: return m_editHighlight;
    case Box::Shadow: return m_editShadow;
    case Box::Gamma: return m_editGamma;
    }
    return nullptr;
}

QString& CScannerDlg::boxMember(Box box)
{
    // Gamma falls through to the end, so every path returns a reference.
    switch (box) {
    case Box::Brightness: return m_strBrightness;
    case Box::Contrast: return m_strContrast;
    case Box::Highlight: return m_strHighlight;
    case Box::Shadow: return m_strShadow;
    case Box::Gamma: break;
    }
    return m_strGamma;
}

QSlider* CScannerDlg::boxSlider(Box box) const
{
    switch (box) {
    case Box::Brightness: return m_sliderBrightness;
    case Box::Contrast: return m_sliderContrast;
    case Box::Highlight: return m_sliderHighlight;
    case Box::Shadow: return m_sliderShadow;
    case Box::Gamma: return m_sliderGamma;
    }
    return nullptr;
}

void CScannerDlg::writeBox(Box box, const QString& text)
{
    // setText never fires textEdited, so the rule is run here for highlight, shadow and gamma.
    // Brightness and contrast are only written.
    boxEdit(box)->setText(text);
    if (box == Box::Highlight || box == Box::Shadow || box == Box::Gamma)
        runBoxRule(box);
}

void CScannerDlg::writeMembersToBoxes()
{
    // Only boxes that differ are written. This keeps writeBox, runBoxRule and writeMembersToBoxes
    // from calling one another without end: once members and boxes agree, nothing more is written.
    for (Box box : allBoxes) {
        const QString member = boxMember(box);
        if (boxEdit(box)->text() != member)
            writeBox(box, member);
    }
}

void CScannerDlg::readBoxesIntoMembers()
{
    // Takes whatever the boxes show as the members, before a new value replaces one of them.
    for (Box box : allBoxes)
        boxMember(box) = boxEdit(box)->text();
}

void CScannerDlg::runBoxRule(Box box)
{
    // Brightness and contrast text is checked as an offset, and highlight and shadow text as a
    // level. Accepted text becomes the member and moves the slider silently. Refused text changes
    // neither, and the box is then written back from the member.
    const RebuildBatch oneRebuild(*this);
    QLineEdit* edit = boxEdit(box);
    if (box == Box::Gamma) {
        // Cutting one character at a time until three are left ends here too,
        // in one write however long a paste was.
        if (edit->text().size() > imaging::gammaTextLength)
            writeBox(Box::Gamma, edit->text().left(imaging::gammaTextLength));
        return;
    }
    const bool offset = box == Box::Brightness || box == Box::Contrast;
    const std::optional<imaging::AcceptedText> accepted =
        offset ? imaging::acceptOffsetText(edit->text()) : imaging::acceptLevelText(edit->text());
    if (accepted) {
        boxMember(box) = accepted->text;
        const QSignalBlocker programWrite(boxSlider(box));
        boxSlider(box)->setValue(accepted->position);
    }
    // The rebuild and the write-back happen for refused text too.
    rebuildFromSliders();
    writeMembersToBoxes();
}

void CScannerDlg::SetAdjustmentValues(int brightness, int contrast, int highlight, int shadow,
                                      int gamma)
{
    // Each slider is moved silently, and the member, box and m_n field take the position the
    // slider ended on. Worked example: a saved brightness of 150 lands as 100.
    readBoxesIntoMembers();
    const std::pair<Box, int> levels[] = {{Box::Brightness, brightness},
                                          {Box::Contrast, contrast},
                                          {Box::Highlight, highlight},
                                          {Box::Shadow, shadow}};
    for (const auto& [box, value] : levels) {
        QSlider* slider = boxSlider(box);
        {
            const QSignalBlocker programWrite(slider);
            slider->setValue(value);
        }
        const int position = slider->value();
        switch (box) {
        case Box::Brightness: m_nBrightness = position; break;
        case Box::Contrast: m_nContrast = position; break;
        case Box::Highlight: m_nHighlight = position; break;
        default: m_nShadow = position; break;
        }
        boxMember(box) = QString::number(position);
        writeBox(box, boxMember(box));
        // Writing one box can run a rule that writes every box from the members. Reading them back
        // keeps the members in step before the next value.
        writeMembersToBoxes();
        readBoxesIntoMembers();
    }

    {
        const QSignalBlocker programWrite(m_sliderGamma);
        m_sliderGamma->setValue(gamma);
    }
    // m_dGamma holds the slider position, and the box shows gammaText of that position.
    m_dGamma = m_sliderGamma->value();
    m_strGamma = imaging::gammaText(m_sliderGamma->value());
    writeBox(Box::Gamma, m_strGamma);
    writeMembersToBoxes();
}

void CScannerDlg::OnHScroll()
{
    // Re-applies the current positions so the boxes follow the sliders, then asks for one rebuild.
    const RebuildBatch oneRebuild(*this);
    SetAdjustmentValues(m_sliderBrightness->value(), m_sliderContrast->value(),
                        m_sliderHighlight->value(), m_sliderShadow->value(),
                        m_sliderGamma->value());
    rebuildFromSliders();
}

void CScannerDlg::OnBnClickedReset()
{
    const RebuildBatch oneRebuild(*this);
    // The start values are those of a default-constructed SavedValues, the same ones a run without
    // a saved scan uses.
    const SavedValues start;
    SetAdjustmentValues(start.brightness, start.contrast, start.highlight, start.shadow,
                        start.gamma);
    rebuildFromSliders();
}

void CScannerDlg::OnGammaFocusLost()
{
    // The gamma text sets the slider position. Every box is then rewritten from the sliders, so
    // text the slider cannot hold is replaced by the position it became.
    const RebuildBatch oneRebuild(*this);
    {
        const QSignalBlocker programWrite(m_sliderGamma);
        m_sliderGamma->setValue(imaging::gammaPositionFromText(m_editGamma->text()));
    }
    SetAdjustmentValues(m_sliderBrightness->value(), m_sliderContrast->value(),
                        m_sliderHighlight->value(), m_sliderShadow->value(),
                        m_sliderGamma->value());
}

bool CScannerDlg::eventFilter(QObject* watched, QEvent* event)
{
    // The box's own context menu takes the focus only for a moment; the value
    // is read when the focus moves on for good or the window is left.
    if (watched == m_editGamma && event->type() == QEvent::FocusOut
        && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        OnGammaFocusLost();
    // Every event is passed on; the filter only watches.
    return QDialog::eventFilter(watched, event);
}

} // namespace tintovar::app
