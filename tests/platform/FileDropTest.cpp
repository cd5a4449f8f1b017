/*
 * Tests FileDropTarget, which makes a widget accept drops of local files and hands their names to
 * a callback. DragAndDrop sends a synthetic enter and drop straight through
 * QApplication::sendEvent, with no real drag. The handler is not called inside the drop event; a
 * later processEvents lets it run. Remote URLs are skipped, order is kept, names that are not
 * UTF-8 keep their bytes, and with accepting off, or without URLs, the enter is refused.
 */
#include "FileDrop.h"
#include "LocalFileName.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace zelmora {
namespace {

// Sends a drag entering the window and a drop of data; returns whether the
// drag was accepted.
bool DragAndDrop(QWidget& window, const QMimeData& data)
{
    const QPointF where(10, 10);
    // Only the enter event's accepted state is returned; whether a drop counts is seen through the
    // callback.
    QDragEnterEvent enter(where.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    // The drop is sent even after a refused enter, so a refused drag can be shown to hand over
    // nothing.
    QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    return enter.isAccepted();
}


TEST(FileDrop, ADropHandsOverTheLocalFilesInOrder)
{
    QWidget window;
    QList<QStringList> drops;
    FileDropTarget target(&window, [&](const QStringList& files) { drops.append(files); });
    // Turning accepting on also sets the widget's acceptDrops, as the next check shows.
    target.setAccepting(true);
    EXPECT_TRUE(window.acceptDrops());

    QMimeData files;
    // The https URL is not a local file: the expected list skips it, keeps the other three in
    // order and decodes the space in "two words".
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/one.txt")), QUrl(QStringLiteral("https://example.org/x.txt")),
                   QUrl::fromLocalFile(QStringLiteral("/tmp/two words.txt")), QUrl::fromLocalFile(QStringLiteral("/tmp/three.txt"))});
    EXPECT_TRUE(DragAndDrop(window, files));
    EXPECT_TRUE(drops.empty()) << "the handler runs after the drop event has returned";
    // processEvents lets the deferred handler run; then exactly one drop of three names has
    // arrived.
    QApplication::processEvents();
    ASSERT_EQ(drops.size(), 1);
    EXPECT_EQ(drops[0], QStringList({QStringLiteral("/tmp/one.txt"), QStringLiteral("/tmp/two words.txt"),
                                     QStringLiteral("/tmp/three.txt")}));
}

TEST(FileDrop, NamesThatAreNotUtf8KeepTheirBytes)
{
    QWidget window;
    QStringList dropped;
    FileDropTarget target(&window, [&](const QStringList& files) { dropped = files; });
    target.setAccepting(true);
    QMimeData files;
    // "/tmp/عربي.txt" in Windows-1256 bytes, and one in UTF-8.
    files.setUrls({QUrl::fromEncoded("file:///tmp/%DA%D1%C8%ED.txt"),
                   QUrl::fromEncoded("file:///tmp/%D8%B9%D8%B1%D8%A8%D9%8A.txt"),
                   QUrl::fromEncoded("file://server/share/a%20b.txt")});
    EXPECT_TRUE(DragAndDrop(window, files));
    QApplication::processEvents();
    ASSERT_EQ(dropped.size(), 3);
    // A file URL with a host gives a name starting with two slashes and the host, with %20 decoded
    // to a space.
    EXPECT_EQ(dropped[2], QStringLiteral("//server/share/a b.txt"));
    // EncodeFileName gives back the raw bytes of the non-UTF-8 name, and DisplayFileName shows it
    // as the same Arabic text the UTF-8 name gives.
    EXPECT_EQ(EncodeFileName(dropped[0]), QByteArray("/tmp/\xDA\xD1\xC8\xED.txt"));
    EXPECT_EQ(DisplayFileName(dropped[0]), QString::fromUtf16(u"/tmp/عربي.txt"));
    EXPECT_EQ(dropped[1], QString::fromUtf16(u"/tmp/عربي.txt"));
}

TEST(FileDrop, RefusesOtherContentAndEverythingWhileNotAccepting)
{
    QWidget window;
    int drops = 0;
    // Accepting is not turned on here; it is set at the first refusal checks below.
    FileDropTarget target(&window, [&](const QStringList&) { ++drops; });

    QMimeData text;
    text.setText(QStringLiteral("/tmp/one.txt"));
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.org/x.txt"))});
    QMimeData local;
    local.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/one.txt"))});

    target.setAccepting(true);
    // Text naming a local path is refused, and so is a drag with only a remote URL.
    EXPECT_FALSE(DragAndDrop(window, text));
    EXPECT_FALSE(DragAndDrop(window, remote));
    // Turning accepting off clears acceptDrops, and then even a local file is refused.
    target.setAccepting(false);
    EXPECT_FALSE(window.acceptDrops());
    EXPECT_FALSE(DragAndDrop(window, local));
    // processEvents gives any deferred handler its chance, so a count of zero means nothing was
    // handed over.
    QApplication::processEvents();
    EXPECT_EQ(drops, 0);
}

} // namespace
} // namespace zelmora
