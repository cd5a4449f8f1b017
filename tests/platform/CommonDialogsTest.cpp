#include "CommonDialogs.h"

#include <gtest/gtest.h>

#include <QObject>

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

} // namespace
} // namespace zelmora
