/*
 * Checks the functions that read and write sectioned key=value profile files. Reads take the first
 * section whose name matches, ignoring case and surrounding spaces, and return a default when the
 * key is missing. A write changes or adds a single line and keeps every other byte, the line ends
 * and the encoding. The FromBytes functions and withProfileStrings work on contents in memory and
 * must agree with the file functions. Refused entries, missing or read-only folders and a disk
 * that fills mid-write must all leave the old file whole.
 */
#include "platform/ProfileFile.h"

#include "FileSizeLimit.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <vector>

using namespace tintovar::platform;
using namespace Qt::StringLiterals;
using tintovar::test::readFile;
using tintovar::test::TemporaryFolder;
using tintovar::test::writeFile;

namespace {

// Sections and keys in the shapes the scanner installations use, with the
// traps a reader can fall into: a key before any section, a repeated key, a
// second section whose name differs only in case, a commented-out key.
const QByteArray readingSample =
    "; colour settings\n"
    "Orphan=outside\n"
    "[Custom]\n"
    "ApplyICC=1\n"
    "Quoted=\"  spaced  \"\n"
    "Single='single'\n"
    "Unbalanced=\"open\n"
    "Doubled=\"\"inner\"\"\n"
    "Spaces =   padded value   \t\n"
    "Empty=\n"
    "Equation=a=b\n"
    "Long=abcdefghij\n"
    ";Commented=yes\n"
    "Dup=first\n"
    "Dup=second\n"
    "  [ Model ]  \n"
    "  Product X  = profile.icc\n"
    "[custom]\n"
    "Later=hidden\n"
    "[Other]\n"
    "ApplyICC=0\n";

// capacity counts a place kept back for a terminator, so at most capacity minus one characters
// come back: 4 gives "abc", 11 fits all ten letters, and 1 gives nothing.
struct ReadCase {
    const char* description;
    QString section;
    QString key;
    QString defaultValue;
    int capacity;
    QString expected;
};

TEST(ProfileFileRead, FollowsTheReadingRules)
{
    const TemporaryFolder folder;
    const QString path = folder.filePath("hueset.ini");
    writeFile(path, readingSample);

    // Only the first section of a name counts, so the later "[custom]" header hides Later. Keys
    // before any header belong to no section, not even to the empty section name.
    const std::vector<ReadCase> cases = {
        {"exact names", "Custom", "ApplyICC", "d", 256, "1"},
        {"section and key in another case", "CUSTOM", "applyicc", "d", 256, "1"},
        {"section header with spaces around", "model", "product x", "d", 256, "profile.icc"},
        {"one pair of double quotes removed, spaces inside kept", "Custom", "Quoted", "d", 256, "  spaced  "},
        {"one pair of single quotes removed", "Custom", "Single", "d", 256, "single"},
        {"an unbalanced quote stays", "Custom", "Unbalanced", "d", 256, "\"open"},
        {"only the outer pair of quotes removed", "Custom", "Doubled", "d", 256, "\"inner\""},
        {"spaces and tabs around the value removed", "Custom", "Spaces", "d", 256, "padded value"},
        {"an empty value is empty, not the default", "Custom", "Empty", "fallback", 256, ""},
        {"the value runs from the first equals sign", "Custom", "Equation", "d", 256, "a=b"},
        {"a value is cut to capacity minus one", "Custom", "Long", "d", 4, "abc"},
        {"a value exactly fitting the capacity", "Custom", "Long", "d", 11, "abcdefghij"},
        {"capacity one leaves nothing", "Custom", "Long", "d", 1, ""},
        {"the default is cut to capacity as well", "Custom", "Missing", "Default text", 5, "Defa"},
        {"a commented-out key is not read", "Custom", "Commented", "d", 256, "d"},
        {"the first of two equal keys wins", "Custom", "Dup", "d", 256, "first"},
        {"a later section of the same name is not read", "Custom", "Later", "d", 256, "d"},
        {"a key before any section belongs to none", "Custom", "Orphan", "d", 256, "d"},
        {"an empty section name does not reach keys before any section", "", "Orphan", "d", 256, "d"},
        {"a key of the next section is not in this one", "Custom", "Product X", "d", 256, "d"},
        {"the same key in another section", "Other", "ApplyICC", "d", 256, "0"},
        {"a missing section", "Absent", "ApplyICC", "d", 256, "d"},
    };
    for (const ReadCase& readCase : cases) {
        SCOPED_TRACE(readCase.description);
        EXPECT_EQ(readProfileString(path, readCase.section, readCase.key, readCase.defaultValue,
                                    readCase.capacity),
                  readCase.expected);
    }
}

// A missing file is not an error for a read; both functions return the default they were given.
TEST(ProfileFileRead, MissingFileGivesTheDefaults)
{
    const TemporaryFolder folder;
    const QString path = folder.filePath("absent.ini");

    EXPECT_EQ(readProfileString(path, u"LANGUAGE", u"LANGUAGE", "English", 256), "English");
    EXPECT_EQ(readProfileInt(path, u"Custom", u"ApplyICC", 1), 1);
}

TEST(ProfileFileRead, IntegerIsTheLeadingSignedDecimalNumber)
{
    const TemporaryFolder folder;
    const QString path = folder.filePath("TintovarValue.ini");
    writeFile(path,
              "[SaveCustom]\n"
              "Negative=-35\n"
              "Plus=+7\n"
              "Trailing= 12abc\n"
              "Letters=abc\n"
              "Empty=\n"
              "Quoted=\"42\"\n"
              "SpaceAfterSign=- 5\n"
              "Hex=0x1F\n"
              "Huge=99999999999\n"
              "HugeNegative=-99999999999\n");

    // A key that is present but holds no number gives 0, and only the missing key gives the
    // default 77. Spaces and quotes are removed before parsing, digits are read up to the first
    // non-digit, a sign must touch its digits, hex is not read, and values out of range are
    // clamped to INT_MAX or INT_MIN.
    const std::vector<std::pair<QString, int>> cases = {
        {"Negative", -35},     {"Plus", 7},           {"Trailing", 12},
        {"Letters", 0},        {"Empty", 0},          {"Quoted", 42},
        {"SpaceAfterSign", 0}, {"Hex", 0},            {"Huge", INT_MAX},
        {"HugeNegative", INT_MIN}, {"Missing", 77},
    };
    for (const auto& [key, expected] : cases) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(readProfileInt(path, u"SaveCustom", key, 77), expected);
    }
}

// before and after are raw bytes, so line ends and spacing are compared exactly.
struct WriteCase {
    const char* description;
    QByteArray before;
    QString section;
    QString key;
    QString value;
    QByteArray after;
};

TEST(ProfileFileWrite, ChangesOnlyTheLineItMust)
{
    // A write drops the spaces around the value but keeps its quotes and the spacing the line
    // already had after the equals sign: "  '12' " turns "Contrast= 7" into "Contrast= '12'",
    // which reads back as 12. A section added at the end gets a blank line before it unless the
    // file already ends with one.
    const std::vector<WriteCase> cases = {
        {"a value is replaced in place, key spelling and spacing kept",
         "; Colour settings\n[Custom]\nIntent=0\nApplyICC = 1\nColorSpace=10\n\n[Model]\nScanner A=a.icc\n",
         "custom", "APPLYICC", "0",
         "; Colour settings\n[Custom]\nIntent=0\nApplyICC = 0\nColorSpace=10\n\n[Model]\nScanner A=a.icc\n"},
        {"only the first of two equal keys changes",
         "[A]\nk=1\nk=2\n",
         "A", "k", "9",
         "[A]\nk=9\nk=2\n"},
        {"a new key follows the last key line of its section",
         "[SaveCustom]\nScanTimes=2\n\n; presets follow\n[Custom 1]\nBrightness=5\n",
         "SaveCustom", "Brightness", "-20",
         "[SaveCustom]\nScanTimes=2\nBrightness=-20\n\n; presets follow\n[Custom 1]\nBrightness=5\n"},
        {"a new key in a section without keys follows its header",
         "[Empty]\n; nothing yet\n\n[Next]\nx=1\n",
         "empty", "Key", "v",
         "[Empty]\nKey=v\n; nothing yet\n\n[Next]\nx=1\n"},
        {"a new key in the last section of a file without a final line end",
         "[A]\nx=1",
         "A", "y", "2",
         "[A]\nx=1\ny=2\n"},
        {"a new section goes at the end, after a blank line",
         "[A]\nx=1",
         "B", "y", "2",
         "[A]\nx=1\n\n[B]\ny=2\n"},
        {"no second blank line before a new section",
         "[A]\nx=1\n\n",
         "B", "y", "2",
         "[A]\nx=1\n\n[B]\ny=2\n"},
        {"a key before any section is not the section's key",
         "x=1\n[A]\n",
         "A", "x", "2",
         "x=1\n[A]\nx=2\n"},
        {"a CR LF file keeps CR LF, on the changed line and on new ones",
         "; c\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n",
         "A", "x", "5",
         "; c\r\n[A]\r\nx=5\r\n\r\n[B]\r\ny=2\r\n"},
        {"a CR LF file gets CR LF on an appended section",
         "[A]\r\nx=1\r\n",
         "C", "w", "4",
         "[A]\r\nx=1\r\n\r\n[C]\r\nw=4\r\n"},
        {"an empty file gets the section and the key",
         "",
         "Custom", "ApplyICC", "1",
         "[Custom]\nApplyICC=1\n"},
        {"names asked for with spaces around them find the section and the key",
         "[Custom]\nApplyICC=1\n",
         " Custom ", "\tApplyICC ", "0",
         "[Custom]\nApplyICC=0\n"},
        {"a value is written without the spaces around it, which a read drops",
         "[Custom 1]\nContrast= 7\n",
         "Custom 1", "Contrast", "  '12' ",
         "[Custom 1]\nContrast= '12'\n"},
    };
    for (const WriteCase& writeCase : cases) {
        SCOPED_TRACE(writeCase.description);
        const TemporaryFolder folder;
        const QString path = folder.filePath("settings.ini");
        // Each case gets a fresh folder, so no case sees the bytes another case left.
        writeFile(path, writeCase.before);

        QString errorText;
        EXPECT_TRUE(writeProfileString(path, writeCase.section, writeCase.key, writeCase.value, &errorText))
            << errorText.toStdString();
        EXPECT_EQ(readFile(path), writeCase.after);
    }
}

// The functions over a file's contents are the file functions without the
// disk: the same contents give the same reads and the same bytes after a
// write, in every encoding, and the same refusals.
TEST(ProfileFileBytes, ReadAndWriteAsTheFileFunctionsDo)
{
    // Used for the UTF-16 big-endian sample, with its byte-order mark added by hand.
    QStringEncoder utf16(QStringConverter::Utf16BE);
    // Covers an empty file, the reading sample, a CR LF file, a file that is not valid UTF-8 and a
    // UTF-16 big-endian file.
    const std::vector<QByteArray> contents = {
        "",
        readingSample,
        "; c\r\n[Custom]\r\nApplyICC=1\r\nIntent = \"2\"\r\n",
        "[Langue]\nTitre=Cl\xE9\n",
        "\xFE\xFF" + QByteArray(utf16.encode(u"[Custom]\nApplyICC=1\n"_s)),
    };
    // Some writes are refused, such as a key holding '=' or characters Windows-1252 lacks. These
    // pairs check that the in-memory and on-disk forms refuse alike.
    const std::vector<ProfileEntry> writes = {
        {"Custom", "ApplyICC", "0"},
        {"custom", "Intent", " 3 "},
        {"New section", "Key", "Café"},
        {"Langue", "Titre", "日本"},
        {"Custom", "Apply=ICC", "1"},
    };
    for (const QByteArray& before : contents) {
        for (const ProfileEntry& entry : writes) {
            SCOPED_TRACE(before.toStdString() + " / " + entry.key.toStdString());
            const TemporaryFolder folder;
            const QString path = folder.filePath("settings.ini");
            writeFile(path, before);
            EXPECT_EQ(readProfileStringFromBytes(before, entry.section, entry.key, "d", 256),
                      readProfileString(path, entry.section, entry.key, "d", 256));
            EXPECT_EQ(readProfileIntFromBytes(before, entry.section, entry.key, 7),
                      readProfileInt(path, entry.section, entry.key, 7));

            // An empty optional means the write is refused; otherwise it holds the bytes the file
            // should end up with.
            const std::optional<QByteArray> after = withProfileStrings(before, {entry}, path);
            // The file write must succeed exactly when the in-memory write gives bytes, and must
            // leave the old contents when it does not.
            EXPECT_EQ(writeProfileStrings(path, {entry}), after.has_value());
            EXPECT_EQ(readFile(path), after.value_or(before));
        }
    }
}

TEST(ProfileFileWrite, CreatesAMissingFileAsUtf8WithLineFeeds)
{
    const TemporaryFolder folder;
    const QString path = folder.filePath("TintovarValue.ini");
    const std::vector<std::pair<QString, QString>> values = {
        {"ScanTimes", "2"}, {"Brightness", "-20"}, {"Contrast", "0"},
        {"Highlight", "255"}, {"Shadow", "0"}, {"Gamma", "10"},
    };
    // Each new key in the same section goes after the one written before it, so the file keeps the
    // order of the calls.
    for (const auto& [key, value] : values)
        ASSERT_TRUE(writeProfileString(path, u"SaveCustom", key, value));
    // The non-ASCII value is expected as its UTF-8 bytes, which shows that the new file was
    // created as UTF-8.
    ASSERT_TRUE(writeProfileString(path, u"Custom 1", u"Gamma", u"Gamma ✓"_s));

    EXPECT_EQ(readFile(path),
              "[SaveCustom]\nScanTimes=2\nBrightness=-20\nContrast=0\nHighlight=255\nShadow=0\nGamma=10\n"
              "\n[Custom 1]\nGamma=Gamma \xE2\x9C\x93\n");
    EXPECT_EQ(readProfileInt(path, u"SaveCustom", u"Brightness", 0), -20);
}

// byteOrderMark is put in front of the encoded text as it stands, and is empty for UTF-8 without a
// mark.
struct EncodingCase {
    const char* description;
    QStringConverter::Encoding encoding;
    QByteArray byteOrderMark;
};

// Each encoding as a file made elsewhere would have it: the same text, with
// characters outside ASCII and outside the Basic Multilingual Plane.
TEST(ProfileFileEncoding, ReadsAndKeepsUnicodeEncodings)
{
    const std::vector<EncodingCase> cases = {
        {"UTF-8 without a byte-order mark", QStringConverter::Utf8, ""},
        {"UTF-8 with a byte-order mark", QStringConverter::Utf8, "\xEF\xBB\xBF"},
        {"UTF-16 little-endian", QStringConverter::Utf16LE, "\xFF\xFE"},
        {"UTF-16 big-endian", QStringConverter::Utf16BE, "\xFE\xFF"},
    };
    const QString before = u"; Réglages 𝄞\r\n[Langue]\r\nTitre=Clé “maison”\r\nAutre=日本\r\n"_s;
    // Differs from before only in the changed Titre value and the added Neu line, so the byte
    // comparison checks that the mark, the CR LF line ends and the encoding all survive.
    const QString after =
        u"; Réglages 𝄞\r\n[Langue]\r\nTitre=Café ★\r\nAutre=日本\r\nNeu=ü\r\n"_s;

    for (const EncodingCase& encodingCase : cases) {
        SCOPED_TRACE(encodingCase.description);
        QStringEncoder encoder(encodingCase.encoding);
        const TemporaryFolder folder;
        const QString path = folder.filePath("VIZUD.INI");
        // An encoder built from an encoding alone writes no byte-order mark, so the mark is added
        // here.
        writeFile(path, encodingCase.byteOrderMark + QByteArray(encoder.encode(before)));

        // The names are asked in lower case, so matching must ignore case as well as decode the
        // file correctly.
        EXPECT_EQ(readProfileString(path, u"langue", u"titre", "d", 256), u"Clé “maison”"_s);
        EXPECT_EQ(readProfileString(path, u"langue", u"autre", "d", 256), u"日本"_s);
        ASSERT_TRUE(writeProfileString(path, u"Langue", u"Titre", u"Café ★"_s));
        ASSERT_TRUE(writeProfileString(path, u"Langue", u"Neu", u"ü"_s));
        EXPECT_EQ(readFile(path), encodingCase.byteOrderMark + QByteArray(encoder.encode(after)));
    }
}

TEST(ProfileFileEncoding, ReadsAndKeepsWindows1252)
{
    const TemporaryFolder folder;
    const QString path = folder.filePath("VIZUD.INI");
    // 0xE9 is "é", 0x93 and 0x94 are the curly double quotes; none of them can
    // start valid UTF-8 here.
    writeFile(path, "; R\xE9glages\r\n[Fran\xE7" "ais]\r\nTitre=Cl\xE9 \x93maison\x94\r\nAutre=x\r\n");

    EXPECT_EQ(readProfileString(path, u"Français", u"Titre", "d", 256), u"Clé “maison”"_s);

    // The section asked in upper case, with a non-ASCII letter, still matches the stored one. The
    // value is written back in Windows-1252, the file's own encoding, with CR LF.
    ASSERT_TRUE(writeProfileString(path, u"FRANÇAIS", u"Autre", u"Café “ici”"_s));
    EXPECT_EQ(readFile(path),
              "; R\xE9glages\r\n[Fran\xE7" "ais]\r\nTitre=Cl\xE9 \x93maison\x94\r\nAutre=Caf\xE9 \x93ici\x94\r\n");
}

TEST(ProfileFileEncoding, ByteAtTheVeryEndStillMarksTheFileAsWindows1252)
{
    const TemporaryFolder folder;
    const QString path = folder.filePath("VIZUD.INI");
    // 0xE9 would open a three-byte UTF-8 sequence, but the file ends there.
    writeFile(path, "[Langue]\nTitre=Caf\xE9");

    // A final byte that cannot complete a UTF-8 sequence still counts against UTF-8, so the whole
    // file reads as Windows-1252.
    EXPECT_EQ(readProfileString(path, u"Langue", u"Titre", "d", 256), u"Café"_s);
}

TEST(ProfileFileEncoding, RefusesAValueThatWindows1252CannotHold)
{
    const TemporaryFolder folder;
    const QString path = folder.filePath("VIZUD.INI");
    const QByteArray contents = "[Langue]\nTitre=Cl\xE9\n";
    writeFile(path, contents);

    QString errorText;
    EXPECT_FALSE(writeProfileString(path, u"Langue", u"Titre", u"日本"_s, &errorText));
    // The section name is checked against the encoding just as the value is.
    EXPECT_FALSE(writeProfileString(path, u"日本"_s, u"Titre", u"x"_s, &errorText));
    // errorText holds the message from the second refusal.
    EXPECT_TRUE(errorText.contains(path)) << errorText.toStdString();
    EXPECT_EQ(readFile(path), contents);
}

// Each write of the same entry leaves the bytes the first one left, whatever
// spaces and quotation marks the value carries.
TEST(ProfileFileWrite, WritingTheSameEntryAgainChangesNothing)
{
    const TemporaryFolder folder;
    const QString path = folder.filePath("TintovarValue.ini");
    writeFile(path, "[Custom 1]\nContrast=\"7\"\n");

    // Each value carries spaces, a tab or quotes around it; the second write is asked in lower
    // case and must find the line the first one wrote.
    for (const QString& value : {u" '12' "_s, u"\t5"_s, u"\"  spaced  \" "_s}) {
        SCOPED_TRACE(value.toStdString());
        ASSERT_TRUE(writeProfileString(path, u"Custom 1", u"Contrast", value));
        const QByteArray once = readFile(path);
        ASSERT_TRUE(writeProfileString(path, u"custom 1", u"contrast", value));
        EXPECT_EQ(readFile(path), once);
    }
    // The last value was stored as "\"  spaced  \"" with its outer spaces dropped; a read then
    // removes the quotes and keeps the spaces inside them.
    EXPECT_EQ(readProfileString(path, u"Custom 1", u"Contrast", "d", 256), u"  spaced  "_s);
}

// A UTF-16 file with an odd number of bytes was cut inside a character; a
// line added after that half unit would read as other characters.
TEST(ProfileFileEncoding, RefusesToWriteAUtf16FileCutInsideACharacter)
{
    const TemporaryFolder folder;
    const QString path = folder.filePath("hueset.ini");
    QStringEncoder encoder(QStringConverter::Utf16LE);
    // One extra zero byte gives the file an odd length.
    const QByteArray contents = "\xFF\xFE" + QByteArray(encoder.encode(u"[Custom]\nApplyICC=1"_s)) + QByteArray(1, '\0');
    writeFile(path, contents);

    QString errorText;
    EXPECT_FALSE(writeProfileString(path, u"Custom", u"Intent", u"1"_s, &errorText));
    EXPECT_TRUE(errorText.contains(path)) << errorText.toStdString();
    EXPECT_EQ(readFile(path), contents);
    // A read of the part before the cut still works; only the write is refused.
    EXPECT_EQ(readProfileInt(path, u"Custom", u"ApplyICC", 5), 1);
}

// A file counts as Windows-1252 only because it is not UTF-8. Replacing the
// line that held its only such bytes must not leave bytes that read as UTF-8,
// or "Café" in another line would read as "CafÃ©".
TEST(ProfileFileEncoding, KeepsAWindows1252FileFromTurningIntoUtf8)
{
    const TemporaryFolder folder;
    const QString path = folder.filePath("hueset.ini");
    const QByteArray contents = "[Custom]\r\nApplyICC=\xE9\r\nName=Caf\xC3\xA9\r\n";
    writeFile(path, contents);

    QString errorText;
    EXPECT_FALSE(writeProfileString(path, u"Custom", u"ApplyICC", u"1"_s, &errorText));
    EXPECT_TRUE(errorText.contains(path)) << errorText.toStdString();
    EXPECT_EQ(readFile(path), contents);
    // Name still decodes as Windows-1252, so the refusal above left the file in that encoding.
    EXPECT_EQ(readProfileString(path, u"Custom", u"Name", "d", 256), u"CafÃ©"_s);

    // Bytes that are all ASCII read alike in both, so such a write is kept.
    writeFile(path, "[Custom]\r\nApplyICC=\xE9\r\nIntent=0\r\n");
    EXPECT_TRUE(writeProfileString(path, u"Custom", u"ApplyICC", u"1"_s, &errorText)) << errorText.toStdString();
    EXPECT_EQ(readFile(path), "[Custom]\r\nApplyICC=1\r\nIntent=0\r\n");
}

TEST(ProfileFileWrite, RefusesLineBreaksAndEmptyKeys)
{
    const TemporaryFolder folder;
    const QString path = folder.filePath("hueset.ini");
    const QByteArray contents = "[Custom]\nApplyICC=1\n";
    writeFile(path, contents);

    struct Refused {
        const char* description;
        QString section;
        QString key;
        QString value;
    };
    const std::vector<Refused> cases = {
        {"line feed in the value", "Custom", "ApplyICC", "0\n[Evil]"},
        {"carriage return in the key", "Custom", "Apply\rICC", "0"},
        {"line feed in the section", "Cus\ntom", "ApplyICC", "0"},
        {"empty key", "Custom", "", "0"},
        {"key of spaces", "Custom", "  ", "0"},
        // Names a read would split elsewhere: the section would be appended
        // at every write and never found, the key read as something else.
        {"section holding ]", "Custom] x", "ApplyICC", "0"},
        {"key holding =", "Custom", "Apply=ICC", "0"},
        {"key read as a comment", "Custom", " ;ApplyICC", "0"},
        {"key read as a section header", "Custom", "[Model]", "0"},
    };
    for (const Refused& refused : cases) {
        SCOPED_TRACE(refused.description);
        QString errorText;
        EXPECT_FALSE(writeProfileString(path, refused.section, refused.key, refused.value, &errorText));
        // Only a non-empty message is checked here, not the path.
        EXPECT_FALSE(errorText.isEmpty());
        EXPECT_EQ(readFile(path), contents);
    }
}

TEST(ProfileFileWrite, MissingFolderFailsWithTheReason)
{
    const TemporaryFolder folder;
    const QString path = folder.filePath("no such folder/TintovarValue.ini");

    QString errorText;
    EXPECT_FALSE(writeProfileString(path, u"SaveCustom", u"ScanTimes", u"1"_s, &errorText));
    EXPECT_TRUE(errorText.contains(path)) << errorText.toStdString();
    // A failed write must not create the missing folder as a side effect.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("no such folder")));
}

TEST(ProfileFileWrite, ParentThatIsAFileFailsAndIsLeftAlone)
{
    const TemporaryFolder folder;
    const QString parent = folder.filePath("hueset.ini");
    writeFile(parent, "[Custom]\nApplyICC=1\n");

    QString errorText;
    EXPECT_FALSE(writeProfileString(parent + "/inner.ini", u"Custom", u"ApplyICC", u"0"_s, &errorText));
    EXPECT_FALSE(errorText.isEmpty());
    // The file standing where a folder is expected is neither replaced nor changed.
    EXPECT_EQ(readFile(parent), "[Custom]\nApplyICC=1\n");
}

TEST(ProfileFileWrite, ReadOnlyFolderFailsAndLeavesTheFileIntact)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop the superuser from writing";

    const TemporaryFolder folder;
    const QString scannerFolder = folder.filePath("scanner");
    const QString path = scannerFolder + "/hueset.ini";
    const QByteArray contents = "[Custom]\nApplyICC=1\n";
    writeFile(path, contents);
    // 0555 takes write permission off the folder, so no file can be created or renamed in it.
    ASSERT_EQ(chmod(QFile::encodeName(scannerFolder).constData(), 0555), 0);

    QString errorText;
    const bool written = writeProfileString(path, u"Custom", u"ApplyICC", u"0"_s, &errorText);
    // Write permission is given back before any check, so the temporary folder can still be
    // removed.
    chmod(QFile::encodeName(scannerFolder).constData(), 0755);

    EXPECT_FALSE(written);
    EXPECT_TRUE(errorText.contains(path)) << errorText.toStdString();
    EXPECT_EQ(readFile(path), contents);
    // QDir::Hidden also lists dot-named files, so a hidden temporary file would show here.
    EXPECT_EQ(QDir(scannerFolder).entryList(QDir::Files | QDir::Hidden), QStringList{"hueset.ini"});
}

TEST(ProfileFileWrite, KeepsTheFilePermissions)
{
    const TemporaryFolder folder;
    const QString path = folder.filePath("hueset.ini");
    writeFile(path, "[Custom]\nApplyICC=1\n");
    const QByteArray nativePath = QFile::encodeName(path);
    // An unusual mode, so a rewrite that ends with default permissions would show.
    ASSERT_EQ(chmod(nativePath.constData(), 0604), 0);

    ASSERT_TRUE(writeProfileString(path, u"Custom", u"ApplyICC", u"0"_s));

    struct stat status {};
    ASSERT_EQ(stat(nativePath.constData(), &status), 0);
    // Masking with 07777 keeps only the permission bits and drops the file-type bits.
    EXPECT_EQ(status.st_mode & 07777, 0604u);
    EXPECT_EQ(readFile(path), "[Custom]\nApplyICC=0\n");
}

TEST(ProfileFileWrite, LeavesNoTemporaryFileBehind)
{
    const TemporaryFolder folder;
    const QString path = folder.filePath("hueset.ini");
    writeFile(path, "[Custom]\nApplyICC=1\n");

    ASSERT_TRUE(writeProfileString(path, u"Custom", u"ApplyICC", u"0"_s));
    ASSERT_TRUE(writeProfileString(path, u"Custom", u"Intent", u"3"_s));

    // Hidden entries and folders are listed as well, so no temporary file of any name is left
    // after two writes.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"hueset.ini"});
}

TEST(ProfileFileCase, FileAndFolderAreFoundWhateverTheirCase)
{
    const TemporaryFolder folder;
    const QString existing = folder.filePath("Scanner/tintovarvalue.ini");
    writeFile(existing, "[SaveCustom]\nScanTimes=1\n");
    const QString asAsked = folder.filePath("scanner/TintovarValue.ini");

    // The path is asked in a different case from the folder and the file on disk.
    EXPECT_EQ(readProfileInt(asAsked, u"SaveCustom", u"ScanTimes", 0), 1);

    ASSERT_TRUE(writeProfileString(asAsked, u"SaveCustom", u"ScanTimes", u"2"_s));
    EXPECT_EQ(readFile(existing), "[SaveCustom]\nScanTimes=2\n");
    // No folder or file in the asked spelling is created beside the existing ones.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Scanner"});
    EXPECT_EQ(QDir(folder.filePath("Scanner")).entryList(QDir::Files), QStringList{"tintovarvalue.ini"});
}

TEST(ProfileFileCase, NewFileGoesIntoTheExistingFolderUnderTheNameAsked)
{
    const TemporaryFolder folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir("Scanner"));

    // The upper-case folder and the doubled slash resolve to the existing "Scanner", while the new
    // file takes the name as asked.
    ASSERT_TRUE(writeProfileString(folder.filePath("SCANNER//hueset.ini"), u"Custom", u"ApplyICC", u"1"_s));
    EXPECT_EQ(readFile(folder.filePath("Scanner/hueset.ini")), "[Custom]\nApplyICC=1\n");
}

TEST(ProfileFileWrite, ADiskThatFillsMidWayLeavesTheOldFileWhole)
{
    TemporaryFolder folder;
    const QString path = folder.filePath(u"TintovarValue.ini"_s);
    QByteArray before = "[Custom 1]\nBrightness=5\n";
    // Each added section is about 35 bytes, so the file comes to about 3,500 bytes, more than
    // three times the 1000-byte limit, and rewriting it must fail part way.
    for (int section = 2; section < 100; ++section)
        before += "[Custom " + QByteArray::number(section) + "]\nBrightness=5\nContrast=7\n";
    writeFile(path, before);

    QString errorText;
    {
        // The braces end the limit before the file is read back and listed.
        const tintovar::test::FileSizeLimit fullDisk(1000);
        // Without an active limit the write could succeed, and the test would prove nothing.
        ASSERT_TRUE(fullDisk.isActive());
        EXPECT_FALSE(writeProfileString(path, u"SaveCustom", u"ScanTimes", u"1"_s, &errorText));
    }
    EXPECT_TRUE(errorText.contains(path)) << errorText.toStdString();
    EXPECT_EQ(readFile(path), before);
    // Only the original file remains, holding its old bytes.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{u"TintovarValue.ini"_s})
        << "no half-written file is left beside it";
}

} // namespace
