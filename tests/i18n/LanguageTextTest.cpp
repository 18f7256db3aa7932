/*
 * Tests looking up translated text in INI files and the text rules built on it. lookupText reads a
 * key from a named section and falls back to a given default when the file, the section or the key
 * is missing. It cuts both found values and defaults to a capacity. A fixture writes one VIZUD.INI
 * with an English and a Deutsch section for the lookup tests, while the file-name tests build
 * folders of their own. The path builders, and the two rules that cut a label at a separator, are
 * checked against fixed expected strings.
 */
#include "i18n/LanguageText.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace tintovar::i18n {
namespace {

using test::TemporaryFolder;
using test::writeFile;

class LanguageLookup : public testing::Test {
protected:
    LanguageLookup()
    {
        // The file has CRLF line ends. IDC_Scan has an empty value, and IDC_Profile holds 40
        // digits so the cutting tests have a value longer than a label allows.
        writeFile(m_folder.filePath(QStringLiteral("VIZUD.INI")),
                  "[English]\r\n"
                  "IDC_Brightness=Luminosity:\r\n"
                  "IDC_Scan=\r\n"
                  "IDC_Profile=0123456789012345678901234567890123456789\r\n"
                  "[Deutsch]\r\n"
                  "IDC_Brightness=Helligkeit:\r\n");
    }

    // The fixture wrote the file name in upper case; vizudIniPath builds the path from the folder
    // alone.
    QString vizud() const { return vizudIniPath(m_folder.path()); }

    TemporaryFolder m_folder;
};

TEST_F(LanguageLookup, ReadsTheValueFromTheNamedSection)
{
    EXPECT_EQ(lookupText(vizud(), u"English", u"IDC_Brightness", QStringLiteral("Brightness:"),
                         labelCapacity),
              QStringLiteral("Luminosity:"));
    EXPECT_EQ(lookupText(vizud(), u"Deutsch", u"IDC_Brightness", QStringLiteral("Brightness:"),
                         labelCapacity),
              QStringLiteral("Helligkeit:"));
}

TEST_F(LanguageLookup, MissingFileSectionOrKeyGivesTheDefault)
{
    // The folder named here was never created, so no file exists at the built path.
    const QString missingFile = vizudIniPath(m_folder.filePath(QStringLiteral("nowhere")));
    const QString fallback = QStringLiteral("Contrast:");

    EXPECT_EQ(lookupText(missingFile, u"English", u"IDC_Contrast", fallback, labelCapacity), fallback);
    // No section of the written file is called Francais.
    EXPECT_EQ(lookupText(vizud(), u"Francais", u"IDC_Brightness", fallback, labelCapacity), fallback);
    EXPECT_EQ(lookupText(vizud(), u"English", u"IDC_Contrast", fallback, labelCapacity), fallback);
    // The empty language name names no section.
    EXPECT_EQ(lookupText(vizud(), u"", u"IDC_Brightness", fallback, labelCapacity), fallback);
}

// A key that is present with nothing after the equals sign counts as found, so the default is not
// used.
TEST_F(LanguageLookup, EmptyValueGivesEmptyTextNotTheDefault)
{
    const QString text =
        lookupText(vizud(), u"English", u"IDC_Scan", QStringLiteral("Scan"), textCapacity);
    EXPECT_TRUE(text.isEmpty()) << text.toStdString();
}

// With labelCapacity the 40-digit value comes back as its first 31 characters, while textCapacity
// keeps all 40.
TEST_F(LanguageLookup, LongValueIsCutToOneLessThanTheCapacity)
{
    const QString text = lookupText(vizud(), u"English", u"IDC_Profile",
                                    QStringLiteral("Custom Management"), labelCapacity);
    EXPECT_EQ(text, QStringLiteral("0123456789012345678901234567890"));
    EXPECT_EQ(text.size(), 31);

    EXPECT_EQ(lookupText(vizud(), u"English", u"IDC_Profile", QString(), textCapacity).size(), 40);
}

TEST_F(LanguageLookup, LongDefaultIsCutToTheCapacityAsWell)
{
    // A 300-character default comes back as 255 characters under textCapacity, so the default is
    // cut as a found value is.
    const QString fallback(300, QChar(u'x'));
    EXPECT_EQ(lookupText(vizud(), u"English", u"Missing", fallback, textCapacity), QString(255, QChar(u'x')));
}

// The files are written in a case different from the one the path builders produce (for example
// vizud.ini against VIZUD.INI), with LF line ends only. The key IDC_027 still finds idc_027, so
// keys also match without regard to case.
TEST(LanguageFiles, FileIsFoundWithoutRegardToCase)
{
    TemporaryFolder folder;
    writeFile(folder.filePath(QStringLiteral("vizud.ini")), "[English]\nszGamma=Gamma value:\n");
    writeFile(folder.filePath(QStringLiteral("SCANNER.INI")), "[English]\nErr129=No scanner here\n");
    writeFile(folder.filePath(QStringLiteral("grabwell_LNG.INI")), "[language]\nidc_027=Pick one\n");

    EXPECT_EQ(lookupText(vizudIniPath(folder.path()), u"English", u"szGamma", QStringLiteral("Gamma:"),
                         labelCapacity),
              QStringLiteral("Gamma value:"));
    EXPECT_EQ(lookupText(scannerIniPath(folder.path()), u"English", u"Err129",
                         QStringLiteral("Scanner not found!"), textCapacity),
              QStringLiteral("No scanner here"));
    EXPECT_EQ(lookupText(grabwellLanguagePath(folder.path()), grabwellLanguageSection, u"IDC_027",
                         QStringLiteral("Select Scanner"), textCapacity),
              QStringLiteral("Pick one"));
}

TEST(LanguageFiles, PathsHaveOneSeparatorWhetherOrNotTheFolderEndsInOne)
{
    // The same three file names must come out whether or not the folder ends in a slash.
    for (const QString& folder : {QStringLiteral("/scanners/model"), QStringLiteral("/scanners/model/")}) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_EQ(scannerIniPath(folder), QStringLiteral("/scanners/model/scanner.ini"));
        EXPECT_EQ(vizudIniPath(folder), QStringLiteral("/scanners/model/VIZUD.INI"));
        EXPECT_EQ(grabwellLanguagePath(folder), QStringLiteral("/scanners/model/Grabwell_lng.ini"));
    }
}

// One input, with what cutAtFirst at a colon and what cutAtDotAndAddColon are each expected to
// make of it.
struct TextRuleCase {
    const char* input;
    const char* cutAtColon;
    const char* cutAtDotWithColon;
};

class TextRules : public testing::TestWithParam<TextRuleCase> {};

TEST_P(TextRules, CutAtTheFirstSeparator)
{
    const TextRuleCase& rule = GetParam();
    const QString input = QString::fromUtf8(rule.input);
    EXPECT_EQ(cutAtFirst(input, QChar(u':')), QString::fromUtf8(rule.cutAtColon));
    EXPECT_EQ(cutAtDotAndAddColon(input), QString::fromUtf8(rule.cutAtDotWithColon));
}

// Worked cases: "v1.2: Browse" is cut at its first dot to "v1" and gains a colon. "Adjustment:"
// has no dot, so it keeps its colon and gains a second one. "..." is cut to nothing and becomes
// ":". The single ellipsis character in "Öffnen…" is not a dot, so nothing is cut.
INSTANTIATE_TEST_SUITE_P(
    LanguageText, TextRules,
    testing::Values(TextRuleCase{"Adjust", "Adjust", "Adjust:"},
                    TextRuleCase{"Adjustment:", "Adjustment", "Adjustment::"},
                    TextRuleCase{"Farbe: Helligkeit: mehr", "Farbe", "Farbe: Helligkeit: mehr:"},
                    TextRuleCase{"Browse...", "Browse...", "Browse:"},
                    TextRuleCase{"Durchsuchen.", "Durchsuchen.", "Durchsuchen:"},
                    TextRuleCase{"v1.2: Browse", "v1.2", "v1:"},
                    TextRuleCase{":leading", "", ":leading:"},
                    TextRuleCase{"...", "...", ":"},
                    TextRuleCase{"", "", ":"},
                    TextRuleCase{"Öffnen…", "Öffnen…", "Öffnen…:"}));

} // namespace
} // namespace tintovar::i18n
