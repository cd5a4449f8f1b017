// Why a file could not be opened or saved, in the interface language, and
// the file named on the command line.

#include "CommandLine.h"
#include "FileFailure.h"
#include "LocalFileName.h"
#include "uLocal_Zelmora.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cerrno>

namespace zelmora {
namespace {

// FailureReason turns an errno, refined by an optional FileReason, into one sentence in whichever
// string table is loaded.
TEST(FileFailure, CommonCausesInOurWordsInBothLanguages)
{
    struct Case {
        FileError error;
        const char16_t* english;
        const char16_t* arabic;
    };
    // Some errnos share one sentence (EACCES and EPERM, ENOSPC and EDQUOT). A FileReason outranks
    // its errno: ENOENT with DanglingLink speaks of a dangling link, and two different errnos
    // share the link sentence. Errno 0 gives an empty reason in either language.
    const Case cases[] = {
        {{EACCES}, u"You do not have permission for it.", u"ليس لديك إذن بذلك."},
        {{EPERM}, u"You do not have permission for it.", u"ليس لديك إذن بذلك."},
        {{ENODEV}, u"It is not a regular file (a device or a pipe).", u"ليس ملفا عاديا (جهاز أو أنبوب)."},
        {{EISDIR}, u"It is a folder.", u"إنه مجلد."},
        {{ENOSPC}, u"There is no space left on the disk.", u"لا توجد مساحة كافية على القرص."},
        {{EDQUOT}, u"There is no space left on the disk.", u"لا توجد مساحة كافية على القرص."},
        {{EROFS}, u"The disk is read-only.", u"القرص للقراءة فقط."},
        {{ENAMETOOLONG}, u"The name is too long.", u"الاسم طويل جدا."},
        {{EBUSY}, u"It is in use by another program.", u"إنه مستخدم من قبل برنامج آخر."},
        {{ENOENT, FileReason::DanglingLink}, u"It is a symbolic link that points to nothing.",
         u"إنه رابط رمزي لا يشير إلى شيء."},
        {{EACCES, FileReason::PlantedLink}, u"It is a symbolic link, and this program does not go through one there.",
         u"إنه رابط رمزي، ولا يمر هذا البرنامج عبر رابط هناك."},
        {{ELOOP, FileReason::MemoIsLink}, u"It is a symbolic link, and this program does not go through one there.",
         u"إنه رابط رمزي، ولا يمر هذا البرنامج عبر رابط هناك."},
        {{0}, u"", u""},
    };
    // English runs first, then Arabic. The string tables are global, so English is loaded again
    // after the loop to leave later tests in English.
    for (const std::uint8_t language : {0, 1}) {
        language == 1 ? LoadArabicStrings() : LoadEnglishStrings();
        for (const Case& c : cases)
            EXPECT_EQ(FailureReason(c.error), QString::fromUtf16(language == 1 ? c.arabic : c.english)) << c.error.Errno;
    }
    LoadEnglishStrings();
    // Rarer causes in the system's words rather than none.
    EXPECT_FALSE(FailureReason(FileError{EIO}).isEmpty());
}

TEST(FileFailure, TheMessageHoldsTheHeadingTheNameAndTheReason)
{
    // The name keeps its left-to-right order in a right-to-left message (isolates).
    const QString name = QChar(0x2066) + QStringLiteral("/a/b.txt") + QChar(0x2069);
    // 505 gives the heading "Cannot open the file:". The "|" splits the heading from the detail.
    // The name is quoted between U+2066 and U+2069, and the reason follows on a new line after one
    // space.
    EXPECT_EQ(FileMessage(505, QStringLiteral("/a/b.txt"), QStringLiteral("It is a folder.")),
              QStringLiteral("Cannot open the file:| \"") + name + QStringLiteral("\"\n It is a folder."));
    // Without a reason, the message ends at the closing quote.
    EXPECT_EQ(FileMessage(503, QStringLiteral("/a/b.txt")), QStringLiteral("Cannot find the file:| \"") + name + u'"');
}

// CommandLineFile takes only the first argument and makes it absolute against the current folder.
TEST(CommandLine, TheFirstArgumentMadeAbsoluteWithItsBytesKept)
{
    const QString here = QDir::currentPath();
    struct Case {
        std::vector<const char*> argv;
        QString expected;
    };
    // No argument or an empty one gives a null QString. A second file is ignored. "./" is dropped.
    // After "--", a name beginning with a dash is taken as a file.
    const Case cases[] = {
        {{"zelmora"}, QString()},
        {{"zelmora", ""}, QString()},
        {{"zelmora", "/tmp/a.txt", "/tmp/b.txt"}, QStringLiteral("/tmp/a.txt")},
        {{"zelmora", "docs/./a.txt"}, here + QStringLiteral("/docs/a.txt")},
        {{"zelmora", "--", "-dash.txt"}, here + QStringLiteral("/-dash.txt")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommandLineFile(int(c.argv.size()), c.argv.data()), c.expected) << c.argv.back();

    // An Arabic name in Windows-1256 bytes comes through byte for byte.
    const char* argv[] = {"zelmora", "/tmp/\xDA\xD1\xC8\xED.txt"};
    const QString name = CommandLineFile(2, argv);
    EXPECT_EQ(EncodeFileName(name), QByteArray(argv[1]));
    EXPECT_EQ(DisplayFileName(name), QString::fromUtf16(u"/tmp/عربي.txt"));
}

// Any byte sequence, valid UTF-8 or not, survives DecodeFileName followed by EncodeFileName.
TEST(LocalFileName, BytesRoundTripAndValidUtf8StaysReadable)
{
    const QByteArray names[] = {
        "/tmp/plain.txt",
        "/tmp/\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A.txt",   // UTF-8 Arabic
        "/tmp/\xDA\xD1\xC8\xED.txt",                   // Windows-1256 Arabic
        "/tmp/\xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80 \xE2\x82",   // overlong, surrogate, too high, cut short
        "/tmp/\xF0\x9F\x98\x80\xFF",                   // a character outside the BMP, then a stray byte
    };
    for (const QByteArray& bytes : names)
        EXPECT_EQ(EncodeFileName(DecodeFileName(bytes)), bytes) << bytes.toHex().toStdString();
    // Valid UTF-8 decodes to readable text, which DisplayFileName leaves as it is.
    EXPECT_EQ(DecodeFileName(names[1]), QString::fromUtf16(u"/tmp/عربي.txt"));
    EXPECT_EQ(DisplayFileName(DecodeFileName(names[1])), QString::fromUtf16(u"/tmp/عربي.txt"));
}

} // namespace
} // namespace zelmora
