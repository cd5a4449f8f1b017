#pragma once

// The progress of a long Save As: nothing for the first second, then a
// window with a bar and a Cancel button. The copy runs in the window's own
// thread; each step lets the window answer (repaint, the Cancel click)
// before the next chunk.

#include "ConvertStream.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

class QProgressDialog;
class QWidget;

namespace zelmora {

// How long a copy runs before its progress shows (tests make it small).
inline int SaveProgressDelayMs = 1000;

class SaveProgress {
public:
    // Source: the file being copied (its size is the bar's end); Name: that
    // file as messages show it.
    SaveProgress(QWidget* Owner, const std::string& Source, const QString& Name);
    ~SaveProgress();
    SaveProgress(const SaveProgress&) = delete;
    SaveProgress& operator=(const SaveProgress&) = delete;

    // After a chunk: Done bytes of the source copied. False once the user
    // chose Cancel.
    bool Step(std::uint64_t Done);
    CopyProgress Callback();

private:
    void Show();

    QWidget* owner_;
    QString name_;
    std::uint64_t total_ = 0;
    QElapsedTimer started_;
    QPointer<QProgressDialog> dialog_;
    bool cancelled_ = false;
};

} // namespace zelmora
