#include "CommonDialogs.h"

#include <gtest/gtest.h>

#include <QObject>

#include "TempDir.h"

#include <filesystem>
#include <fstream>

namespace zelmora {
namespace {

TEST(CommonDialogs, FiltersBecomeQtNameFilters)
{
    EXPECT_EQ(NameFiltersFromFilter(QStringLiteral("Text Files (*.txt)|*.txt|DBF Files (*.dbf)|*.dbf|All Files (*.*)|*.*")),
              QStringList({QStringLiteral("Text Files (*.txt)"), QStringLiteral("DBF Files (*.dbf)"),
                           QStringLiteral("All Files (*)")}));
    EXPECT_EQ(NameFiltersFromFilter(QStringLiteral("Pictures|*.png;*.jpg")),
              QStringList({QStringLiteral("Pictures (*.png *.jpg)")}));
    EXPECT_TRUE(NameFiltersFromFilter(QString()).isEmpty());
}

TEST(CommonDialogs, AResponderAnswersInsteadOfAPersonAndTheDialogsKeepTheAnswer)
{
    QObject owner;
    OpenDialog open(&owner);
    SaveDialog save(&owner);
    FontDialog font(&owner);
    open.setFilter(QStringLiteral("Text Files (*.txt)|*.txt"));
    open.setFileName(QStringLiteral("/old/a.txt"));
    save.setFileName(QStringLiteral("/docs/w_a.txt"));
    font.setFont(QFont(QStringLiteral("Courier New"), 11));

    QList<FileDialogRequest> asked;
    DialogResponder responder;
    responder.openFile = [&](const FileDialogRequest& request) -> std::optional<QString> {
        asked.append(request);
        return QStringLiteral("/new/b.txt");
    };
    responder.saveFile = [&](const FileDialogRequest& request) -> std::optional<QString> {
        asked.append(request);
        return std::nullopt;
    };
    responder.font = [](const QFont& initial) -> std::optional<QFont> {
        QFont chosen = initial;
        chosen.setPointSize(14);
        return chosen;
    };
    {
        ScopedDialogResponder scope(responder);
        EXPECT_TRUE(open.execute());
        EXPECT_FALSE(save.execute());
        EXPECT_TRUE(font.execute());
    }
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].fileName, QStringLiteral("/old/a.txt"));
    EXPECT_EQ(asked[0].nameFilters, QStringList({QStringLiteral("Text Files (*.txt)")}));
    EXPECT_EQ(asked[1].fileName, QStringLiteral("/docs/w_a.txt"));
    EXPECT_EQ(open.fileName(), QStringLiteral("/new/b.txt"));
    EXPECT_EQ(save.fileName(), QStringLiteral("/docs/w_a.txt"));
    EXPECT_EQ(font.font().family(), QStringLiteral("Courier New"));
    EXPECT_EQ(font.font().pointSize(), 14);
}

// The save dialog asks before it takes a name that is a file already (links
// followed); a "no" shows the dialog again with that name.
TEST(CommonDialogs, TheSaveDialogAsksBeforeItTakesAnExistingFile)
{
    testing::TempDir dir;
    std::ofstream(dir / "there.txt") << "x";
    std::filesystem::create_directory(dir / "folder");
    std::filesystem::create_symlink(dir / "there.txt", dir / "link.txt");
    std::filesystem::create_symlink(dir / "nowhere", dir / "dangling.txt");
    const struct {
        const char* name;
        bool asked;
    } cases[] = {
        {"new.txt", false}, {"there.txt", true}, {"link.txt", true}, {"folder", false}, {"dangling.txt", false},
    };
    for (const auto& c : cases) {
        for (const bool yes : {true, false}) {
            SCOPED_TRACE(::testing::Message() << c.name << (yes ? " yes" : " no"));
            const QString path = QString::fromStdString((dir / c.name).string());
            QObject owner;
            SaveDialog save(&owner);
            QStringList proposed;
            QStringList questions;
            save.setConfirmReplace([&](const QString& name) {
                questions.append(name);
                return yes;
            });
            DialogResponder responder;
            responder.saveFile = [&](const FileDialogRequest& request) -> std::optional<QString> {
                proposed.append(request.fileName);
                if (proposed.size() > 1)
                    return std::nullopt;
                return path;
            };
            const ScopedDialogResponder scope(responder);
            const bool confirmed = save.execute();
            EXPECT_EQ(questions, c.asked ? QStringList{path} : QStringList{});
            EXPECT_EQ(confirmed, !c.asked || yes);
            EXPECT_EQ(proposed.size(), c.asked && !yes ? 2 : 1);
            if (proposed.size() == 2) {
                EXPECT_EQ(proposed[1], path);
            }
        }
    }
}

} // namespace
} // namespace zelmora
