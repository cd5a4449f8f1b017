#pragma once

// The open, save and font dialogs as components of a window: each keeps its
// settings and its last answer between uses, and execute() shows it modally
// over its owner and tells whether the user confirmed.
//
// A DialogResponder set with ScopedDialogResponder answers them instead of a
// person (tests); a hook left empty shows the real dialog.

#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class QWidget;

namespace zelmora {

struct FileDialogRequest {
    QString title;
    QStringList nameFilters;  // in Qt's form: "Text Files (*.txt)"
    QString fileName;         // the name proposed or last chosen
};

struct DialogResponder {
    // Return the chosen path, or nothing for Cancel.
    std::function<std::optional<QString>(const FileDialogRequest&)> openFile;
    std::function<std::optional<QString>(const FileDialogRequest&)> saveFile;
    // Given the font the dialog starts with; return the chosen font, or nothing for Cancel.
    std::function<std::optional<QFont>(const QFont&)> font;
    // Given an existing file the save dialog was confirmed with; return
    // whether to replace it. Empty: the save dialog's own question is asked.
    std::function<bool(const QString&)> replaceFile;
};

// Puts responder in place for its lifetime, then restores the previous one.
class ScopedDialogResponder {
public:
    explicit ScopedDialogResponder(DialogResponder responder);
    ~ScopedDialogResponder();
    ScopedDialogResponder(const ScopedDialogResponder&) = delete;
    ScopedDialogResponder& operator=(const ScopedDialogResponder&) = delete;

private:
    DialogResponder previous_;
};

// "Text Files (*.txt)|*.txt|All Files (*.*)|*.*" (pairs of description and
// patterns) as Qt name filters; "*.*" means every file.
QStringList NameFiltersFromFilter(const QString& filter);

class FileDialogBase : public QObject {
public:
    const QString& filter() const { return filter_; }
    void setFilter(const QString& filter) { filter_ = filter; }
    const QString& fileName() const { return fileName_; }
    void setFileName(const QString& fileName) { fileName_ = fileName; }
    const QString& title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }

protected:
    using QObject::QObject;
    using Answer = std::function<std::optional<QString>(const FileDialogRequest&)>;
    // Asks the test's answer when one is set, the user otherwise; a confirmed
    // name becomes fileName().
    bool run(const Answer& responder, bool save);

private:
    QString filter_;
    QString fileName_;
    QString title_;
};

// Asks for one existing file.
class OpenDialog : public FileDialogBase {
public:
    explicit OpenDialog(QObject* owner) : FileDialogBase(owner) {}
    bool execute();
};

// Asks for a file name to write. When the name chosen is an existing file
// (not a folder), confirmReplace is asked whether to replace it: yes ends the
// dialog confirmed, no shows the dialog again with that name, as desktop
// programs do. Without confirmReplace an existing file is chosen without a
// question.
class SaveDialog : public FileDialogBase {
public:
    explicit SaveDialog(QObject* owner) : FileDialogBase(owner) {}
    bool execute();
    // The question, in the caller's words and language: given the existing
    // file's path, true to replace it.
    void setConfirmReplace(std::function<bool(const QString&)> ask) { confirmReplace_ = std::move(ask); }

private:
    std::function<bool(const QString&)> confirmReplace_;
};

// Asks for a font: face, style, size and script; no effects (underline,
// strike-out), which keep their values.
class FontDialog : public QObject {
public:
    explicit FontDialog(QObject* owner) : QObject(owner) {}
    const QFont& font() const { return font_; }
    void setFont(const QFont& font) { font_ = font; }
    bool execute();

private:
    QFont font_;
};

} // namespace zelmora
