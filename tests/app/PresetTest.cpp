/*
 * Tests the dialog's preset box against a preset file made of a 768-byte header followed by one
 * 256-byte record per preset, and a values ini with one "Custom n" section per record. The Presets
 * fixture writes these files, starts the dialog on the first scanner, scans, and then drives the
 * box, the Add button and the Delete button with the keyboard and mouse. Answers are queued before
 * the click that needs them: message answers through `messages.answers`, and list answers through
 * whenModalDialogOpens. The cases cover adding, deleting with renumbering, selecting, files held
 * by another copy or another process, and damaged files.
 */
#include "MainDialogFixture.h"

#include "WidgetDriving.h"

#include "imaging/ImageRoutines.h"
#include "imaging/PreviewFrame.h"
#include "imaging/ToneTable.h"
#include "platform/ProfileFile.h"
#include "presets/PresetFile.h"

#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <functional>

namespace tintovar::test {
namespace {

QByteArray presetHeader()
{
    // Each byte is (index * 7 + 3) truncated to char, for example 0 → 3, 1 → 10, 40 → 283 → 27.
    // The header is therefore not uniform, and any shift or overwrite of it would change the
    // comparisons.
    QByteArray header(768, '\0');
    for (int index = 0; index < header.size(); ++index)
        header[index] = static_cast<char>(index * 7 + 3);
    return header;
}

// A stored table that no adjustment values build: every level inverted.
QByteArray invertedTable()
{
    QByteArray table(256, '\0');
    // For example, level 0 stores 255 and level 10 stores 245.
    for (int level = 0; level < 256; ++level)
        table[level] = static_cast<char>(255 - level);
    return table;
}

// Record n of the test files: every byte n, so each preset is recognisable.
QByteArray record(int number)
{
    return QByteArray(256, static_cast<char>(number));
}

class Presets : public MainDialogFixture {
protected:
    void SetUp() override
    {
        // The base SetUp must run first, so the sample folders exist before hueset.ini and the
        // driver config are written.
        MainDialogFixture::SetUp();
        setApplyIcc(flatbedFolder(), false);
        setDriverSetting(flatbedFolder(), "LampStatus", "1");
    }

    QString presetFile() const { return flatbedFolder() + "hueset.qzc"; }
    QString valuesFile() const { return flatbedFolder() + "TintovarValue.ini"; }

    // `count` presets, preset n made of the byte n, with value sections whose
    // brightness is n.
    void writePresets(int count)
    {
        // With count 0 the file holds only the header. Each section gets only Brightness n and
        // Gamma 10, so its other keys stay absent. If an ASSERT fails here, the helper returns
        // before writing the preset file.
        QByteArray contents = presetHeader();
        for (int number = 1; number <= count; ++number) {
            contents += record(number);
            const QString section = QStringLiteral("Custom %1").arg(number);
            ASSERT_TRUE(platform::writeProfileString(valuesFile(), section, u"Brightness",
                                                     QString::number(number)));
            ASSERT_TRUE(platform::writeProfileString(valuesFile(), section, u"Gamma", "10"));
        }
        // This overwrites the preset file that the sample installation placed in the flatbed
        // folder.
        writeFile(presetFile(), contents);
    }

    void startAndScan()
    {
        // Every later preset step depends on a finished scan, so a failed start or an empty
        // adjusted image stops the test here.
        ASSERT_TRUE(start(0));
        dialog->show();
        scan();
        ASSERT_FALSE(dialog->adjustedImage().isNull());
    }

    QComboBox* presetBox() const { return control<QComboBox>(1012); }
    QStringList presetEntries() const { return comboEntries(*presetBox()); }

    // Chooses an entry of the preset box with the keyboard, as a user does.
    void choosePreset(int index)
    {
        // Down and Up move one entry per key press, so each entry in between is chosen on the way:
        // going from 0 to 3 also selects 1 and 2.
        presetBox()->setFocus();
        while (presetBox()->currentIndex() < index)
            QTest::keyClick(presetBox(), Qt::Key_Down);
        while (presetBox()->currentIndex() > index)
            QTest::keyClick(presetBox(), Qt::Key_Up);
    }

    void typeInto(int id, const QString& text)
    {
        // Selecting all first makes the typed text replace the field's content rather than add to
        // it.
        control<QLineEdit>(id)->selectAll();
        QTest::keyClicks(control<QLineEdit>(id), text);
    }

    void clickAdd() { QTest::mouseClick(control<QPushButton>(1019), Qt::LeftButton); }

    // Presses Delete and picks `row` in the list (or cancels it when row < 0).
    void deletePreset(int row)
    {
        // The handler must be registered before the Delete click (1042) opens the list. A negative
        // row presses button 2 in the list; otherwise row `row` of list 1054 is clicked and then
        // button 1.
        whenModalDialogOpens([row](QWidget* list) {
            if (row < 0) {
                QTest::mouseClick(platform::control<QPushButton>(*list, 2), Qt::LeftButton);
                return;
            }
            auto* names = platform::control<QListWidget>(*list, 1054);
            ASSERT_NE(names, nullptr);
            ASSERT_LT(row, names->count());
            clickRow(*names, row);
            QTest::mouseClick(platform::control<QPushButton>(*list, 1), Qt::LeftButton);
        });
        QTest::mouseClick(control<QPushButton>(1042), Qt::LeftButton);
    }
};

TEST_F(Presets, AddAsksThenStoresTheTableAndTheValues)
{
    startAndScan();
    // The header is read after startup, so the check compares against whatever the file held at
    // that point.
    const QByteArray header = readFile(presetFile());
    typeInto(1045, "-25");
    // One Ok is queued for the confirmation question that Add asks.
    messages.answers = {platform::MessageAnswer::Ok};
    clickAdd();

    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, "Do you want to add a Custom 1 ?");
    EXPECT_EQ(messages.shown[0].caption, "Add Preset");
    EXPECT_EQ(messages.shown[0].buttons, platform::MessageButtons::OkCancel);
    EXPECT_TRUE(messages.shown[0].stayOnTop);

    imaging::ToneTable table;
    imaging::BuildToneTable(table, 75, 100, 255, 0, 100.0f);
    // The file must be the unchanged header with exactly one 256-byte record appended, equal to
    // what BuildToneTable produces for these arguments.
    EXPECT_EQ(readFile(presetFile()),
              header + QByteArray(reinterpret_cast<const char*>(table.data()), 256));
    EXPECT_TRUE(readFile(valuesFile())
                    .contains("[Custom 1]\nBrightness=-25\nContrast=0\nHighlight=255\nShadow=0\n"
                              "Gamma=10\n"));
    // The new entry becomes current, and Delete becomes available.
    EXPECT_EQ(presetEntries(), (QStringList{"None", "Custom 1"}));
    EXPECT_EQ(presetBox()->currentIndex(), 1);
    EXPECT_TRUE(control<QPushButton>(1042)->isEnabled());
}

TEST_F(Presets, CancellingTheQuestionChangesNothing)
{
    writePresets(2);
    startAndScan();
    const auto before = snapshot();
    messages.answers = {platform::MessageAnswer::Cancel};
    clickAdd();
    // Because the snapshot covers every file under the root, no file anywhere may change after
    // Cancel.
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(presetEntries(), (QStringList{"None", "Custom 1", "Custom 2"}));
}

TEST_F(Presets, TheTenthPresetDisablesAdd)
{
    writePresets(9);
    startAndScan();
    EXPECT_TRUE(control<QPushButton>(1019)->isEnabled());
    clickAdd();
    // Nine records plus the new one give 768 + 10 × 256 = 3328 bytes.
    EXPECT_EQ(readFile(presetFile()).size(), 3328);
    EXPECT_FALSE(control<QPushButton>(1019)->isEnabled());
    EXPECT_EQ(presetEntries().last(), "Custom 10");

    // A rescan must not enable Add again while the file holds ten presets.
    scan();
    EXPECT_FALSE(control<QPushButton>(1019)->isEnabled()) << "still full after a scan";
}

// Both fields are indexes into the preset box, where 0 is "None" and n is "Custom n".
struct DeleteCase {
    int selectedBefore;
    int selectedAfter;
};

// Lets googletest print the parameter in its failure messages.
void PrintTo(const DeleteCase& deleteCase, std::ostream* out)
{
    *out << "entry " << deleteCase.selectedBefore << " selected";
}

class DeletingTheSecondOfFour : public Presets, public testing::WithParamInterface<DeleteCase> {};

TEST_P(DeletingTheSecondOfFour, RemovesItsRecordAndRenumbersTheRest)
{
    writePresets(4);
    startAndScan();
    choosePreset(GetParam().selectedBefore);
    // Row 1 of the delete list is the second preset, because the list holds only presets and no
    // "None" entry.
    deletePreset(1);

    // Records after the deleted one move up: the file keeps records 1, 3 and 4 in that order.
    EXPECT_EQ(readFile(presetFile()), presetHeader() + record(1) + record(3) + record(4));
    const QString values = QString::fromUtf8(readFile(valuesFile()));
    // Sections are renumbered to match the shifted records. "Custom 4" keeps empty keys, so
    // reading it returns "" rather than the default "missing".
    for (const auto& [section, brightness] :
         {std::pair{"Custom 1", "1"}, {"Custom 2", "3"}, {"Custom 3", "4"}, {"Custom 4", ""}})
        EXPECT_EQ(platform::readProfileString(valuesFile(), QString::fromLatin1(section),
                                              u"Brightness", "missing", 32),
                  brightness)
            << section;
    EXPECT_EQ(presetEntries(), (QStringList{"None", "Custom 1", "Custom 2", "Custom 3"}));
    EXPECT_EQ(presetBox()->currentIndex(), GetParam().selectedAfter);
    EXPECT_TRUE(control<QPushButton>(1042)->isEnabled());
    EXPECT_TRUE(control<QPushButton>(1019)->isEnabled());
}

// The expected selections: "None" stays at 0; Custom 1 and the deleted Custom 2 both fall back to
// "None"; old Custom 3 becomes index 2; old Custom 4 becomes index 3.
INSTANTIATE_TEST_SUITE_P(Selections, DeletingTheSecondOfFour,
                         testing::Values(DeleteCase{0, 0}, DeleteCase{1, 0}, DeleteCase{2, 0},
                                         DeleteCase{3, 2}, DeleteCase{4, 3}));

TEST_F(Presets, DeletingTheOnlyPresetLeavesTheHeader)
{
    writePresets(1);
    startAndScan();
    deletePreset(0);
    // Deleting the last record leaves exactly the 768-byte header.
    EXPECT_EQ(readFile(presetFile()), presetHeader());
    EXPECT_TRUE(readFile(valuesFile())
                    .contains("[Custom 1]\nBrightness=\nGamma=\nContrast=\nHighlight=\nShadow=\n"));
    EXPECT_EQ(presetEntries(), QStringList{"None"});
    EXPECT_EQ(presetBox()->currentIndex(), 0);
    // With no presets left, Delete is disabled while Add stays enabled.
    EXPECT_FALSE(control<QPushButton>(1042)->isEnabled());
    EXPECT_TRUE(control<QPushButton>(1019)->isEnabled());
}

TEST_F(Presets, CancellingTheListChangesNothing)
{
    writePresets(3);
    startAndScan();
    const auto before = snapshot();
    deletePreset(-1);
    EXPECT_EQ(snapshot(), before);
    // Four entries means "None" plus the three presets.
    EXPECT_EQ(presetEntries().size(), 4);
}

TEST_F(Presets, ChoosingAPresetShowsItsStoredTableWithItsValuesInTheControls)
{
    // The stored inverted table cannot be produced by any adjustment values, so the image checked
    // below can only come from the file, not from the values.
    writeFile(presetFile(), presetHeader() + invertedTable());
    writeFile(valuesFile(),
              "[Custom 1]\nBrightness=-50\nContrast=20\nHighlight=200\nShadow=10\nGamma=15\n");
    startAndScan();
    choosePreset(1);

    EXPECT_EQ(control<QSlider>(1021)->value(), -50);
    EXPECT_EQ(control<QSlider>(1022)->value(), 20);
    EXPECT_EQ(control<QSlider>(1023)->value(), 200);
    EXPECT_EQ(control<QSlider>(1024)->value(), 10);
    EXPECT_EQ(control<QSlider>(1030)->value(), 15);
    // A gamma slider value of 15 is shown as the text "1.5".
    EXPECT_EQ(control<QLineEdit>(1049)->text(), "1.5");
    EXPECT_EQ(presetBox()->currentIndex(), 1);

    imaging::ToneTable inverted;
    // The file's table is mapped over the source image, and the result must match presetImage()
    // byte for byte over the expected size.
    std::copy_n(reinterpret_cast<const std::uint8_t*>(invertedTable().constData()), 256,
                inverted.begin());
    imaging::DibImage expected;
    ASSERT_TRUE(imaging::mapThroughToneTable(dialog->sourceImage(), inverted, expected));
    const imaging::DibImage& shown = dialog->presetImage();
    EXPECT_TRUE(std::equal(expected.pixels(), expected.pixels() + expected.sizeInBytes(),
                           shown.pixels()));
    auto* rightFrame = control<imaging::PreviewFrame>(1010);
    // The right frame is checked by address, so it must show the dialog's own preset image.
    EXPECT_EQ(rightFrame->image(), &shown);

    // The next change of a value leaves the preset behind.
    QTest::keyClick(control<QSlider>(1021), Qt::Key_Right);
    // After the key press the box returns to "None", and the right frame switches back to the
    // adjusted image.
    EXPECT_EQ(presetBox()->currentIndex(), 0);
    EXPECT_EQ(rightFrame->image(), &dialog->adjustedImage());
}

TEST_F(Presets, ChoosingNoneChangesNothing)
{
    writePresets(2);
    startAndScan();
    // Typing 30 sets the brightness before the preset is chosen.
    typeInto(1045, "30");
    choosePreset(1);
    choosePreset(0);
    // Choosing "None" does not restore the typed 30; the slider keeps Custom 1's brightness of 1.
    EXPECT_EQ(control<QSlider>(1021)->value(), 1) << "the values of Custom 1 stay";
    EXPECT_EQ(presetBox()->currentIndex(), 0);
}

// `slider` is a control id, and `act` is an input that should leave that slider's value unchanged.
struct SliderActionCase {
    const char* name;
    int slider;
    std::function<void(QSlider&)> act;
};

void PrintTo(const SliderActionCase& action, std::ostream* out)
{
    *out << action.name;
}

class ASliderActionThatKeepsTheValue : public Presets,
                                       public testing::WithParamInterface<SliderActionCase> {};

TEST_P(ASliderActionThatKeepsTheValue, StillLeavesThePresetBehind)
{
    // Custom 1 sets highlight 0, the low end of its range, and gamma 1.0.
    writePresets(1);
    startAndScan();
    choosePreset(1);
    ASSERT_EQ(presetBox()->currentIndex(), 1);
    auto* rightFrame = control<imaging::PreviewFrame>(1010);
    // The preset image must be on show before the action, so the switch back afterwards can be
    // seen.
    ASSERT_EQ(rightFrame->image(), &dialog->presetImage());

    QSlider& slider = *control<QSlider>(GetParam().slider);
    const int before = slider.value();
    slider.setFocus();
    GetParam().act(slider);

    // The value is unchanged, yet the box still goes back to "None" and the frame to the adjusted
    // image.
    EXPECT_EQ(slider.value(), before);
    EXPECT_EQ(presetBox()->currentIndex(), 0);
    EXPECT_EQ(rightFrame->image(), &dialog->adjustedImage());
}

INSTANTIATE_TEST_SUITE_P(
    Actions, ASliderActionThatKeepsTheValue,
    testing::Values(
        SliderActionCase{"KeyPastTheLowEnd", 1023, [](QSlider& slider) { QTest::keyClick(&slider, Qt::Key_Left); }},
        SliderActionCase{"HomeAtTheLowEnd", 1023, [](QSlider& slider) { QTest::keyClick(&slider, Qt::Key_Home); }},
        SliderActionCase{"ClickOnTheHandle", 1030,
                         [](QSlider& slider) {
                             // The style option copies the slider's current state, so
                             // subControlRect returns where the handle sits now; clicking its
                             // centre presses the handle without moving it.
                             QStyleOptionSlider option;
                             option.initFrom(&slider);
                             option.orientation = slider.orientation();
                             option.minimum = slider.minimum();
                             option.maximum = slider.maximum();
                             option.sliderPosition = slider.sliderPosition();
                             option.sliderValue = slider.value();
                             option.tickPosition = slider.tickPosition();
                             const QRect handle = slider.style()->subControlRect(
                                 QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
                             QTest::mouseClick(&slider, Qt::LeftButton, {}, handle.center());
                         }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Presets, APresetFileHeldByAnotherCopyIsNotTouched)
{
    writePresets(2);
    startAndScan();
    // While this second PresetFile holds the file open, Add must show exactly one message naming
    // the file, and nothing may change.
    presets::PresetFile otherCopy;
    ASSERT_TRUE(otherCopy.open(presetFile()));
    const auto before = snapshot();
    clickAdd();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].text.contains(presetFile())) << messages.shown[0].text.toStdString();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(presetEntries().size(), 3);
}

// Another program that holds the preset file's lock until it is ended.
class LockHolder {
public:
    explicit LockHolder(const QString& path)
    {
        // One process from the lock to the end, so ending it frees the lock.
        m_process.start(QStringLiteral("flock"),
                        {QStringLiteral("--exclusive"), QStringLiteral("--no-fork"), path,
                         QStringLiteral("sh"), QStringLiteral("-c"),
                         QStringLiteral("echo locked; exec sleep 60")});
        // Waits up to 10 s for "locked" on standard output; if the flock command is missing or too
        // slow, holding() stays false and the tests stop at their ASSERT.
        m_holding = m_process.waitForReadyRead(10000) && m_process.readAll().startsWith("locked");
    }
    ~LockHolder() { release(); }

    bool holding() const { return m_holding; }
    void release()
    {
        // Waiting for the process to end before returning makes sure the lock is gone before the
        // test goes on.
        m_process.kill();
        m_process.waitForFinished();
        m_holding = false;
    }

private:
    QProcess m_process;
    bool m_holding = false;
};

// The three ways of touching the preset file; the parameterised test below runs one of them per
// case.
enum class Operation { Select, Add, Delete };

struct HeldCase {
    const char* name;
    Operation operation;
};

void PrintTo(const HeldCase& held, std::ostream* out)
{
    *out << held.name;
}

class APresetFileHeldByAnotherProgram : public Presets, public testing::WithParamInterface<HeldCase> {};

TEST_P(APresetFileHeldByAnotherProgram, StopsTheOperationWithAMessageNamingItAndChangesNothing)
{
    writePresets(2);
    startAndScan();
    const auto filesBefore = snapshot();
    const QStringList entriesBefore = presetEntries();
    const int brightnessBefore = control<QSlider>(1021)->value();
    // The lock is taken only after start and scan, so only the chosen operation runs into it.
    LockHolder otherProgram(presetFile());
    ASSERT_TRUE(otherProgram.holding());

    switch (GetParam().operation) {
    case Operation::Select:
        choosePreset(1);
        break;
    case Operation::Add:
        clickAdd();
        break;
    case Operation::Delete:
        // The list cannot read the file either: it opens empty, and OK
        // deletes nothing.
        whenModalDialogOpens([](QWidget* list) {
            EXPECT_EQ(platform::control<QListWidget>(*list, 1054)->count(), 0);
            QTest::mouseClick(platform::control<QPushButton>(*list, 1), Qt::LeftButton);
        });
        QTest::mouseClick(control<QPushButton>(1042), Qt::LeftButton);
        break;
    }

    // Exactly one message, naming the file, is expected for each of the three operations.
    ASSERT_EQ(messages.shown.size(), 1) << "no question is asked";
    EXPECT_TRUE(messages.shown[0].text.contains(presetFile())) << messages.shown[0].text.toStdString();
    EXPECT_EQ(snapshot(), filesBefore);
    EXPECT_EQ(presetEntries(), entriesBefore);
    EXPECT_EQ(control<QSlider>(1021)->value(), brightnessBefore);
    // No preset image may have been built from the locked file.
    EXPECT_EQ(dialog->presetImage().isNull(), true);
}

INSTANTIATE_TEST_SUITE_P(Operations, APresetFileHeldByAnotherProgram,
                         testing::Values(HeldCase{"Select", Operation::Select}, HeldCase{"Add", Operation::Add},
                                         HeldCase{"Delete", Operation::Delete}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Presets, AddAfterABusyStartNumbersAndListsFromTheFile)
{
    writePresets(2);
    {
        // The lock exists only inside this block, so only startup finds the file busy.
        LockHolder otherProgram(presetFile());
        ASSERT_TRUE(otherProgram.holding());
        ASSERT_TRUE(start(0));
    }
    ASSERT_EQ(messages.shown.size(), 1) << "the busy file was reported at start";
    messages.shown.clear();
    dialog->show();
    scan();
    // After the busy start the box lists only "None", even though the file holds two presets.
    EXPECT_EQ(presetEntries(), QStringList{"None"});

    clickAdd();
    ASSERT_EQ(messages.shown.size(), 1);
    // Add reads the file again, so the new preset is numbered after the two existing ones: "Custom
    // 3".
    EXPECT_EQ(messages.shown[0].text, "Do you want to add a Custom 3 ?");
    EXPECT_EQ(presetEntries(), (QStringList{"None", "Custom 1", "Custom 2", "Custom 3"}));
    EXPECT_EQ(presetBox()->currentIndex(), 3);
    // 768 + 3 × 256 = 1536 bytes.
    EXPECT_EQ(readFile(presetFile()).size(), 768 + 3 * 256);

    // Each entry shows its own preset: Custom 1 maps every byte to 1.
    choosePreset(1);
    const imaging::DibImage& shown = dialog->presetImage();
    ASSERT_FALSE(shown.isNull());
    // Record 1 is all bytes 1, so every pixel byte of a preset-mapped row must be 1.
    EXPECT_TRUE(std::all_of(shown.row(0), shown.row(0) + shown.pixelBytesPerRow(),
                            [](std::uint8_t byte) { return byte == 1; }));
}

TEST_F(Presets, DeleteRefusesWhenAnotherCopyChangedTheFileWhileTheListWasOpen)
{
    writePresets(3);
    startAndScan();
    const QByteArray valuesBefore = readFile(valuesFile());
    QByteArray fileAfterTheOtherCopy;
    whenModalDialogOpens([&](QWidget* list) {
        auto* names = platform::control<QListWidget>(*list, 1054);
        ASSERT_EQ(names->count(), 3);
        clickRow(*names, 1);
        // Another copy adds a preset before this one's OK.
        QFile file(presetFile());
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(record(4));
        file.close();
        fileAfterTheOtherCopy = readFile(presetFile());
        QTest::mouseClick(platform::control<QPushButton>(*list, 1), Qt::LeftButton);
    });
    QTest::mouseClick(control<QPushButton>(1042), Qt::LeftButton);

    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].text.contains(presetFile())) << messages.shown[0].text.toStdString();
    // The refused delete leaves the file exactly as the other writer left it, and the values file
    // unchanged.
    EXPECT_EQ(readFile(presetFile()), fileAfterTheOtherCopy);
    EXPECT_EQ(readFile(valuesFile()), valuesBefore);
    // The box is rebuilt from the file, so it now lists the fourth preset.
    EXPECT_EQ(presetEntries(), (QStringList{"None", "Custom 1", "Custom 2", "Custom 3", "Custom 4"}));
}

TEST_F(Presets, AddRefusesAFileFilledByAnotherCopyBeforeAsking)
{
    writePresets(9);
    startAndScan();
    ASSERT_TRUE(control<QPushButton>(1019)->isEnabled());
    QFile file(presetFile());
    ASSERT_TRUE(file.open(QIODevice::Append));
    // This fills the file to ten presets while Add is still enabled from startup.
    file.write(record(10));
    file.close();
    const auto before = snapshot();

    clickAdd();
    ASSERT_EQ(messages.shown.size(), 1);
    // The refusal has only an Ok button, whereas the question uses Ok and Cancel.
    EXPECT_EQ(messages.shown[0].buttons, platform::MessageButtons::Ok) << "a refusal, not the question";
    EXPECT_TRUE(messages.shown[0].text.contains(presetFile())) << messages.shown[0].text.toStdString();
    EXPECT_EQ(snapshot(), before);
    // Eleven entries are "None" plus ten presets, and Add becomes disabled.
    EXPECT_EQ(presetEntries().size(), 11);
    EXPECT_FALSE(control<QPushButton>(1019)->isEnabled());
}

TEST_F(Presets, ALabelHoldingPlaceholdersIsShownAsItStands)
{
    writePresets(0);
    // The label from VIZUD.INI [English] Custom becomes the entry prefix; its placeholders must
    // appear literally, with no formatting applied.
    ASSERT_TRUE(platform::writeProfileString(flatbedFolder() + "VIZUD.INI", u"English", u"Custom",
                                             QStringLiteral("P%1%d%s")));
    startAndScan();
    clickAdd();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, "Do you want to add a P%1%d%s 1 ?");
    EXPECT_EQ(presetEntries(), (QStringList{"None", "P%1%d%s 1"}));
}

TEST_F(Presets, ADamagedPresetFileIsRefusedByName)
{
    // 1000 bytes do not split into the header plus whole records, since 1000 − 768 = 232.
    writeFile(presetFile(), QByteArray(1000, 'x'));
    startAndScan();
    EXPECT_EQ(presetEntries(), QStringList{"None"});
    EXPECT_FALSE(control<QPushButton>(1042)->isEnabled());
    clickAdd();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].text.contains(presetFile())) << messages.shown[0].text.toStdString();
    // After the refusal the damaged file must be left byte for byte as it was.
    EXPECT_EQ(readFile(presetFile()), QByteArray(1000, 'x'));
}

} // namespace
} // namespace tintovar::test
