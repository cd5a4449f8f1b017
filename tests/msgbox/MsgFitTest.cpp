// The message window with a 22-point desktop font on a screen without room
// for its grown design (the suite runs these again on a 1366x768 screen
// scaled by 2): it keeps to the screen's work area, its lines break to the
// width there is, a message too tall scrolls between the title band and the
// buttons, and the buttons stay whole on the screen, in English and Arabic.

#include "MsgTestSupport.h"
#include "uMsgBox.h"

#include "DesktopFont.h"
#include "DrawText.h"
#include "OnScreen.h"

#include <gtest/gtest.h>

#include <QScrollBar>

namespace zelmora {
namespace {

using testing::RunWith;

struct FitCase {
    const char* name;
    QString text;
    std::uint32_t flags;
};

QString ManyLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("Line %1 of a long message").arg(i);
    return lines.join(u'\n');
}

TEST(MsgLayout, FitsTheScreenWithALargeFont)
{
    const testing::ScopedDesktopFont desktop(22);
    const QString longName = QStringLiteral("/home/someone/Documents/converted/")
                             + QString(60, u'x') + QStringLiteral(".txt");
    const std::uint32_t arabic = MB_RIGHT | MB_RTLREADING;
    const FitCase cases[] = {
        {"short, OK", QStringLiteral("Done."), MB_ICONINFORMATION},
        {"missing file, OK Cancel", QStringLiteral("Cannot find the file:| \"/tmp/notes.txt\""),
         MB_ICONINFORMATION | MB_OKCANCEL},
        {"long file name without blanks", QStringLiteral("Cannot find the file:|") + MessageFileName(longName),
         MB_ICONERROR | MB_YESNOCANCEL},
        {"Arabic, three buttons", QString::fromUtf16(u"هل تريد حفظ التغييرات في الملف؟|") + MessageFileName(longName),
         MB_ICONQUESTION | MB_YESNOCANCEL | arabic},
        {"Arabic, abort retry ignore", QString::fromUtf16(u"تعذرت قراءة الملف"), MB_ICONWARNING | MB_ABORTRETRYIGNORE | arabic},
        {"many lines", QStringLiteral("Some lines:|") + ManyLines(40), MB_ICONINFORMATION | MB_OKCANCEL},
        {"many Arabic lines", QString::fromUtf16(u"أسطر:|") + ManyLines(40), MB_OKCANCEL | arabic},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool scrolls = false;
        const auto run = RunWith(
            [&](TfrmMsg& form) {
                testing::ExpectWholeOnScreen(form);
                // Every line drawn keeps inside the window's sides.
                DrawTextRecorder recorder;
                form.grab();
                for (const DrawnText& call : recorder.drawn()) {
                    for (const TextLine& line : call.layout.lines) {
                        EXPECT_GE(line.rect.left(), 0) << line.text.toStdString();
                        EXPECT_LE(line.rect.right(), form.width()) << line.text.toStdString();
                    }
                }
                const QScrollBar* bar = form.MessageScrollBar();
                scrolls = bar->isVisible();
                if (scrolls) {
                    // Scrolled to its end, the message's last line shows
                    // above the buttons.
                    for (int i = 0; i < 100 && bar->value() < bar->maximum(); ++i)
                        testing::PressKey(form, Qt::Key_PageDown);
                    EXPECT_EQ(bar->value(), bar->maximum());
                    DrawTextRecorder atEnd;
                    form.grab();
                    int lastBottom = 0;
                    for (const DrawnText& call : atEnd.drawn())
                        for (const TextLine& line : call.layout.lines)
                            if (!call.measuredOnly)
                                lastBottom = std::max(lastBottom, line.rect.bottom());
                    EXPECT_LT(lastBottom - bar->value(), form.ButtonRow().front()->y());
                    EXPECT_EQ(bar->x() < form.width() / 2, bool(c.flags & MB_RIGHT));
                }
                testing::Click(form.ButtonRow().back());
            },
            [&] { return MsgBox(nullptr, c.text, QStringLiteral("Zelmora"), c.flags); });
        EXPECT_TRUE(run.shown);
        EXPECT_FALSE(run.openAfterAct);
        if (c.text.contains(QStringLiteral("Line 40")))
            EXPECT_TRUE(scrolls);
    }
}

} // namespace
} // namespace zelmora
