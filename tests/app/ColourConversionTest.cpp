#include "MainDialogFixture.h"

#include "ColourLog.h"
#include "imaging/ImageRoutines.h"
#include "imaging/ToneTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <lcms2.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tintovar::test {
namespace {

bool sameBytes(const imaging::DibImage& left, const imaging::DibImage& right)
{
    return left.sizeInBytes() == right.sizeInBytes()
           && std::equal(left.pixels(), left.pixels() + left.sizeInBytes(), right.pixels());
}

// The bytes of one picture line, top line first, as red, green, blue.
std::vector<std::uint8_t> lineAsRgb(const imaging::DibImage& image, int topLine)
{
    const std::uint8_t* row = image.row(image.height() - 1 - topLine);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(image.width()) * 3);
    for (int pixel = 0; pixel < image.width(); ++pixel) {
        rgb[pixel * 3 + 0] = row[pixel * 3 + 2];
        rgb[pixel * 3 + 1] = row[pixel * 3 + 1];
        rgb[pixel * 3 + 2] = row[pixel * 3 + 0];
    }
    return rgb;
}

// Little CMS's own conversion of RGB pixels from `profilePath` to sRGB.
std::vector<std::uint8_t> convertedByLittleCms(const QString& profilePath,
                                               std::vector<std::uint8_t> rgb)
{
    using Profile = std::unique_ptr<void, decltype(&cmsCloseProfile)>;
    using Transform = std::unique_ptr<void, decltype(&cmsDeleteTransform)>;
    Profile input(cmsOpenProfileFromFile(QFile::encodeName(profilePath).constData(), "r"),
                  &cmsCloseProfile);
    Profile output(cmsCreate_sRGBProfile(), &cmsCloseProfile);
    if (!input || !output)
        return {};
    Transform transform(cmsCreateTransform(input.get(), TYPE_RGB_8, output.get(), TYPE_RGB_8,
                                           INTENT_PERCEPTUAL, 0),
                        &cmsDeleteTransform);
    if (!transform)
        return {};
    cmsDoTransform(transform.get(), rgb.data(), rgb.data(),
                   static_cast<cmsUInt32Number>(rgb.size() / 3));
    return rgb;
}

class ColourConversion : public MainDialogFixture {
protected:
    void SetUp() override
    {
        MainDialogFixture::SetUp();
        setApplyIcc(flatbedFolder(), false);
        setDriverSetting(flatbedFolder(), "LampStatus", "1");
    }

    QCheckBox* applyIcc() const { return control<QCheckBox>(1075); }
    QString applyIccSetting() const
    {
        return QString::fromUtf8(readFile(flatbedFolder() + "hueset.ini"))
            .section("ApplyICC=", 1)
            .section('\n', 0, 0);
    }
};

TEST_F(ColourConversion, BeforeAScanOnlyTheSettingIsWritten)
{
    ASSERT_TRUE(start(0));
    QTest::mouseClick(applyIcc(), Qt::LeftButton);
    EXPECT_EQ(applyIccSetting(), "1");
    QTest::mouseClick(applyIcc(), Qt::LeftButton);
    EXPECT_EQ(applyIccSetting(), "0");
    EXPECT_TRUE(dialog->originalImage().isNull());
    EXPECT_TRUE(dialog->adjustedImage().isNull());
}

TEST_F(ColourConversion, TheRightFrameIsConvertedAsLittleCmsConvertsAndTheLeftFrameIsNot)
{
    ASSERT_TRUE(start(0));
    scan();
    const imaging::DibImage original = dialog->originalImage().clone();

    QTest::mouseClick(applyIcc(), Qt::LeftButton);
    EXPECT_EQ(applyIccSetting(), "1");
    EXPECT_TRUE(sameBytes(dialog->originalImage(), original)) << "the left frame stays as scanned";
    EXPECT_FALSE(sameBytes(dialog->sourceImage(), original));
    EXPECT_TRUE(sameBytes(dialog->adjustedImage(), dialog->sourceImage()))
        << "neutral values show the converted picture";

    // A grey ramp line and a colour patch line of the sample chart.
    const QString profile = colourFolder() + sample::flatbedScanner().profileName;
    for (int topLine : {40, 400}) {
        const std::vector<std::uint8_t> expected =
            convertedByLittleCms(profile, lineAsRgb(original, topLine));
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(lineAsRgb(dialog->sourceImage(), topLine), expected) << "line " << topLine;
    }

    // Off again: the plain picture through the current sliders.
    QTest::keyClick(control<QSlider>(1021), Qt::Key_Right);
    QTest::mouseClick(applyIcc(), Qt::LeftButton);
    EXPECT_EQ(applyIccSetting(), "0");
    EXPECT_TRUE(sameBytes(dialog->sourceImage(), original));
    imaging::ToneTable table;
    imaging::BuildToneTable(table, 101, 100, 255, 0, 100.0f);
    imaging::DibImage expected;
    ASSERT_TRUE(imaging::mapThroughToneTable(original, table, expected));
    EXPECT_TRUE(sameBytes(dialog->adjustedImage(), expected));
    EXPECT_TRUE(sameBytes(dialog->originalImage(), original));
}

TEST_F(ColourConversion, AScanWithTheBoxCheckedConvertsAndWritesTheSettingAgain)
{
    setApplyIcc(flatbedFolder(), true);
    ASSERT_TRUE(start(0));
    ASSERT_TRUE(applyIcc()->isChecked());
    writeFile(flatbedFolder() + "hueset.ini",
              "[Model]\nTintovar Flatbed=TintovarSampleFlatbed.icc\n[Custom]\nApplyICC=7\n");
    scan();
    EXPECT_EQ(applyIccSetting(), "1");
    EXPECT_FALSE(sameBytes(dialog->sourceImage(), dialog->originalImage()));
    EXPECT_EQ(control<QComboBox>(1012)->currentIndex(), 0);
}

TEST_F(ColourConversion, AScanCallsTheColourLibraryAlikeWithTheBoxCheckedOrNot)
{
    const QString logPath = logs.filePath("colour.log");
    enableColourLog(flatbedFolder(), logPath);
    ASSERT_TRUE(start(0));
    scan();
    const QList<ColourCall> plain = readColourLog(logPath);
    QFile::remove(logPath);
    QTest::mouseClick(applyIcc(), Qt::LeftButton);
    QFile::remove(logPath);
    scan();
    const QList<ColourCall> converted = readColourLog(logPath);

    QList<QByteArray> plainCalls;
    for (const ColourCall& call : plain)
        if (call.entryPoint != "QZ_Icc_SetProfile")
            plainCalls << call.entryPoint;
    ASSERT_EQ(plainCalls, (QList<QByteArray>{"QZ_Icc_Adjust", "QZ_Icc_Initial", "QZ_Icc_Initial"}));
    EXPECT_EQ(plain[plain.size() - 2].intField("value"), 824);
    EXPECT_EQ(plain[plain.size() - 1].intField("value"), 1169 * 2472);

    QList<QByteArray> convertedCalls;
    for (const ColourCall& call : converted)
        convertedCalls << call.entryPoint;
    ASSERT_GE(convertedCalls.size(), 3 + 1169);
    EXPECT_EQ(convertedCalls.mid(0, 3), plainCalls);
    EXPECT_EQ(convertedCalls.count("QZ_Icc_Convert2"), 1169) << "one call a line";
}

TEST_F(ColourConversion, AScanThatFailedPartWayLeavesBothFramesEmpty)
{
    setApplyIcc(flatbedFolder(), true);
    setDriverSetting(flatbedFolder(), "Fail", "ReadScan");
    setDriverSetting(flatbedFolder(), "FailAtLine", "500");
    ASSERT_TRUE(start(0));
    scan();
    EXPECT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(applyIccSetting(), "1");
    EXPECT_TRUE(dialog->originalImage().isNull());
    EXPECT_TRUE(dialog->sourceImage().isNull());
    EXPECT_TRUE(dialog->adjustedImage().isNull());
}

TEST_F(ColourConversion, ALibraryWithoutTheConversionShowsThePictureUnconverted)
{
    QFile::remove(flatbedFolder() + "Hueset.dll");
    ASSERT_TRUE(QFile::copy(binaryDir() + "/libtintovar-test-hueset-no-scan-calls.so",
                            flatbedFolder() + "Hueset.dll"));
    setApplyIcc(flatbedFolder(), true);
    ASSERT_TRUE(start(0));
    scan();
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_TRUE(sameBytes(dialog->sourceImage(), dialog->originalImage()));
    EXPECT_TRUE(sameBytes(dialog->adjustedImage(), dialog->originalImage()));
}

} // namespace
} // namespace tintovar::test
