#pragma once

// Files dropped on a window: while the window accepts dropped files, a drag
// that carries local files may be dropped on it, and the drop hands the local
// paths, in the order given, to the window's handler once the drop event has
// returned. Other content (text, remote addresses) is refused. The paths keep
// their bytes exact (see LocalFileName).

#include <QObject>
#include <QStringList>

#include <functional>

class QMimeData;
class QWidget;

namespace zelmora {

// The local file paths that data carries, in order.
QStringList DroppedLocalFiles(const QMimeData* data);

class FileDropTarget : public QObject {
public:
    using Handler = std::function<void(const QStringList& files)>;

    // Watches window's drag and drop events; accepts drops only after
    // setAccepting(true).
    FileDropTarget(QWidget* window, Handler handler);

    void setAccepting(bool on);
    bool accepting() const { return accepting_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    Handler handler_;
    bool accepting_ = false;
};

} // namespace zelmora
