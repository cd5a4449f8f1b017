#pragma once

// The main window, shown, with files of the test's own making in a temp
// folder, and a record of every message window it shows.

#include "fMain.h"

#include "CommonDialogs.h"
#include "MsgTestSupport.h"
#include "StatusBarPanel.h"
#include "TempDir.h"
#include "TextView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QTest>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zelmora::testing {

struct ShownMessage {
    QString Text;               // the whole message, heading "|" detail
    QString Heading;            // as the window split it
    QString Detail;
    QString Caption;
    std::uint32_t Flags = 0;
    bool HourGlass = false;     // the wait cursor was on while it showed
};

// Records every message window shown while it lives and closes each one as
// the window system would. WhileShown, when set, runs while a message shows.
class MessageLog {
public:
    MessageLog()
        : hook_([this](TfrmMsg& form) {
              const QCursor* cursor = QApplication::overrideCursor();
              Shown.push_back({form.MessageText, MsgHeading, MsgDetail, form.CaptionText, form.Flags,
                               cursor && cursor->shape() == Qt::WaitCursor});
              if (WhileShown)
                  WhileShown();
              form.close();
          })
    {
    }

    std::vector<ShownMessage> Shown;
    std::function<void()> WhileShown;

private:
    ScopedShowHook hook_;
};

inline QString Path(const std::filesystem::path& path)
{
    return QString::fromStdString(path.string());
}

// A path as messages quote it: kept left to right inside a message of either
// direction.
inline QString Isolated(const QString& path)
{
    return QChar(0x2066) + path + QChar(0x2069);
}

// n bytes of the repeated pattern.
inline std::vector<std::uint8_t> Repeat(const std::vector<std::uint8_t>& pattern, std::size_t n)
{
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = pattern[i % pattern.size()];
    return bytes;
}

// n characters of the repeated text.
inline QString Repeat(const QString& pattern, qsizetype n)
{
    QString text = pattern.repeated(n / pattern.size() + 1);
    text.truncate(n);
    return text;
}

// F4 E0 AB AC: the word "كتاب" in NAFITHA.
inline const std::vector<std::uint8_t> KitabNafitha = {0xF4, 0xE0, 0xAB, 0xAC};
inline const QString Kitab = QString::fromUtf16(u"كتاب");

class DocumentWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }

    QString Write(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        WriteBytes(dir / name, bytes);
        return Path(dir / name);
    }

    // A pick in the code page list, as a click on one of its items gives it.
    void Pick(int index)
    {
        w.cmpCodePage->setCurrentIndex(index);
        emit w.cmpCodePage->activated(index);
    }

    // Runs "Save As..." and confirms the dialog with dest, and replacing it
    // when it is there.
    void SaveAs(const QString& dest)
    {
        DialogResponder responder;
        responder.saveFile = [&](const FileDialogRequest&) -> std::optional<QString> { return dest; };
        responder.replaceFile = [](const QString&) { return true; };
        const ScopedDialogResponder scope(responder);
        w.mnuSaveAs->trigger();
    }

    MessageLog messages;   // outlives the window: nothing may wait for a person
    TempDir dir;
    TfrmMain w;
};

} // namespace zelmora::testing
