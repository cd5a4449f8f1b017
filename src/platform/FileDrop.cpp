/*
 * Turns drags onto a window into lists of local paths. A filter on the window checks each drag
 * with DroppedLocalFiles, and accepts it only while accepting_ is set and at least one local file
 * is carried. An accepted drop queues its paths to the handler. setAccepting sets both the flag
 * and the window's own drop flag.
 */
#include "FileDrop.h"

#include "LocalFileName.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace zelmora {

QStringList DroppedLocalFiles(const QMimeData* data)
{
    QStringList files;
    // Null data, or data without URLs, gives an empty list.
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        // URLs that are not local files come back empty and are skipped.
        if (QString file = LocalFileOfUrl(url); !file.isEmpty())
            files.append(std::move(file));
    }
    return files;
}

FileDropTarget::FileDropTarget(QWidget* window, Handler handler)
    : QObject(window), window_(window), handler_(std::move(handler))
{
    window_->installEventFilter(this);
}

void FileDropTarget::setAccepting(bool on)
{
    accepting_ = on;
    window_->setAcceptDrops(on);
}

bool FileDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (accepting_ && !DroppedLocalFiles(drag->mimeData()).isEmpty())
            drag->acceptProposedAction();
        else
            drag->ignore();
        // The event is always marked handled, so the window never judges drags by itself.
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList files = accepting_ ? DroppedLocalFiles(drop->mimeData()) : QStringList();
        if (files.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        // The handler may show messages: it runs once the drop has returned,
        // so the program the files came from is not kept waiting.
        if (handler_)
            QMetaObject::invokeMethod(
                this, [this, files] { handler_(files); }, Qt::QueuedConnection);
        return true;
    }
    default:
        return false;
    }
}

} // namespace zelmora
